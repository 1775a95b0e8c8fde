#pragma once

// What poppler's own tools read from a PDF the program wrote: the independent check of reports.

#include <QFileInfo>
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
    EXPECT_TRUE(process.waitForFinished(180000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QFileInfo info(file);
    const QString pdf = info.dir().filePath(info.completeBaseName() + QStringLiteral(".pdf"));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed(), pdf);
    return pdf;
}

}  // namespace kvw::test
