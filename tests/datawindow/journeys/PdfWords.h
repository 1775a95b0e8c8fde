#pragma once

// What poppler's own tools read from a PDF the program wrote: the independent check of reports.

#include <QPointF>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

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

}  // namespace kvw::test
