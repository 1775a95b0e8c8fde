#pragma once

// What poppler's own tools read from a PDF the program wrote: the independent check of reports.

#include "support/RunProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kvw::test {

// The standard output of one of poppler's tools (pdftotext, pdftoppm, pdfinfo).
inline QString PdfTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The PDF's text as pdftotext reads it: in reading order, or with `layout` as printed, columns apart.
inline QString PdfText(const QString& pdf, bool layout = false)
{
    QStringList arguments{pdf, QStringLiteral("-")};
    if (layout)
        arguments.prepend(QStringLiteral("-layout"));
    return PdfTool(QStringLiteral("pdftotext"), arguments);
}

struct TPdfWord {
    int Page;
    QRectF Box;
    QString Text;
};

// Every word of the PDF with its page (from 1) and box, as pdftotext finds them.
inline std::vector<TPdfWord> PdfWords(const QString& pdf)
{
    const QString html = PdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<TPdfWord> words;
    int page = 0;
    for (const QString& line : html.split(u'\n')) {
        if (line.contains(QStringLiteral("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            words.push_back({page, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                          QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                             m.captured(5)});
    }
    return words;
}

// Pairs of words on `page` whose boxes overlap by more than a sliver.
inline QStringList OverprintedWordsOnPage(const std::vector<TPdfWord>& words, int page)
{
    QStringList clashes;
    for (std::size_t i = 0; i < words.size(); ++i)
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            if (words[i].Page != page || words[j].Page != page)
                continue;
            const QRectF both = words[i].Box.intersected(words[j].Box);
            if (both.width() > 0.5 && both.height() > 0.5)
                clashes << words[i].Text + QStringLiteral(" / ") + words[j].Text;
        }
    return clashes;
}

// The text of a report as pdftotext lays it out, without what differs between two prints of one
// trip: the line of the time it was printed and the names of the files (given without folder or
// extension), which become "FILE".
inline QString ComparableReportText(const QString& pdf, const QStringList& fileNames)
{
    QStringList kept;
    for (QString line : PdfText(pdf, true).split(u'\n')) {
        if (line.contains(QStringLiteral("Date Printed")))
            continue;
        for (const QString& name : fileNames)
            line.replace(name, QStringLiteral("FILE"));
        kept << line.trimmed();
    }
    return kept.join(u'\n');
}

// The lines where two report texts part, for a failure message; empty when they are the same.
inline std::string ReportDifference(const QString& expected, const QString& actual)
{
    const QStringList a = expected.split(u'\n'), b = actual.split(u'\n');
    std::string difference;
    for (qsizetype i = 0, shown = 0; i < std::max(a.size(), b.size()) && shown < 12; ++i) {
        if (a.value(i) == b.value(i))
            continue;
        difference += "line " + std::to_string(i + 1) + ":\n  - " + a.value(i).toStdString() + "\n  + " +
                      b.value(i).toStdString() + '\n';
        ++shown;
    }
    return difference;
}

// Every page of the PDF as poppler draws it at `dotsPerInch`, in order.
inline std::vector<QImage> PdfPageImages(const QString& pdf, int dotsPerInch)
{
    QTemporaryDir folder;
    PdfTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dotsPerInch), pdf,
             folder.filePath(QStringLiteral("page"))});
    // The page numbers have as many digits as the last one, so the names sort in page order.
    std::vector<QImage> pages;
    for (const QString& name :
         QDir(folder.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
        pages.push_back(QImage(folder.filePath(name)).convertToFormat(QImage::Format_RGB32));
    return pages;
}

// The words of a report that differ between two prints of one trip: those holding a file name
// (given without folder or extension) and the time printed, the rest of the "Date Printed" line.
inline std::vector<TPdfWord> ReportVaryingWords(const std::vector<TPdfWord>& words,
                                                const QStringList& fileNames)
{
    std::vector<TPdfWord> varying;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const TPdfWord& word = words[i];
        if (std::any_of(fileNames.begin(), fileNames.end(),
                        [&](const QString& name) { return word.Text.contains(name); }))
            varying.push_back(word);
        if (i == 0 || word.Text != QLatin1String("Printed") || words[i - 1].Text != QLatin1String("Date"))
            continue;
        for (const TPdfWord& other : words)
            if (other.Page == word.Page && std::abs(other.Box.top() - word.Box.top()) < 0.5 &&
                other.Box.left() > word.Box.right())
                varying.push_back(other);
    }
    return varying;
}

// Where two sets of pages drawn at `dotsPerInch` differ but for the boxes of `masked` (points,
// each widened by a pixel for the smoothing of its edges): a line for each page that differs, with
// the count of pixels and the box (in points) that holds them; empty when they are alike.
inline std::string PageImageDifference(const std::vector<QImage>& expected, const std::vector<QImage>& actual,
                                       const std::vector<TPdfWord>& masked, int dotsPerInch)
{
    if (expected.size() != actual.size())
        return std::to_string(actual.size()) + " pages instead of " + std::to_string(expected.size()) + '\n';
    const double scale = dotsPerInch / 72.0;
    std::string difference;
    for (std::size_t p = 0; p < expected.size(); ++p) {
        const QImage& a = expected[p];
        const QImage& b = actual[p];
        if (a.size() != b.size()) {
            difference += "page " + std::to_string(p + 1) + ": another size\n";
            continue;
        }
        std::vector<QRect> holes;
        for (const TPdfWord& word : masked)
            if (word.Page == int(p) + 1)
                holes.push_back(QRectF(word.Box.topLeft() * scale, word.Box.bottomRight() * scale)
                                    .toAlignedRect()
                                    .adjusted(-1, -1, 1, 1));
        QRect differing;
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) == b.pixel(x, y) ||
                    std::any_of(holes.begin(), holes.end(), [&](const QRect& r) { return r.contains(x, y); }))
                    continue;
                ++count;
                differing |= QRect(x, y, 1, 1);
            }
        if (count > 0)
            difference += "page " + std::to_string(p + 1) + ": " + std::to_string(count) +
                          " pixels differ within (" + std::to_string(int(differing.left() / scale)) + ", " +
                          std::to_string(int(differing.top() / scale)) + ")-(" +
                          std::to_string(int(differing.right() / scale) + 1) + ", " +
                          std::to_string(int(differing.bottom() / scale) + 1) + ") pt\n";
    }
    return difference;
}

// `program /OPEN file /SAVEASPDF /EXIT` without a display, in a home of its own and the British
// locale the journeys run in; the PDF it wrote beside the file.
inline QString CommandLinePdf(const QString& program, const QString& file)
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_GB.UTF-8"));
    process.setProcessEnvironment(environment);
    process.start(program, {QStringLiteral("/OPEN"), file, QStringLiteral("/SAVEASPDF"), QStringLiteral("/EXIT")});
    const QFileInfo info(file);
    const QString pdf = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    // At work while it writes its logs, its report or its outputs.
    EXPECT_TRUE(EndsWhileProgressing(process, [&] {
        return process.bytesAvailable() + FilesMark(home.path()) + QFileInfo(pdf).size();
    }));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), pdf);
    return pdf;
}

}  // namespace kvw::test
