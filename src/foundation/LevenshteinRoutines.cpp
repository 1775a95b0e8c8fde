/*
 * Counts the edits between two texts and turns the count into a similarity. EditDistance strips
 * the common start and end, and only what is left goes through the table in MiddleDistance;
 * TextSimilarity divides that distance by a length.
 */
#include "foundation/LevenshteinRoutines.h"

#include <QLocale>

#include <algorithm>
#include <vector>

namespace kvw {

namespace {

QString AsciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return result;
}

// Keeps one row of the table: before pass i, row[j] is the distance between the first i - 1
// characters of a and the first j of b. `diagonal` saves what the previous column held before it
// was overwritten.
int MiddleDistance(QStringView a, QStringView b)
{
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const auto column = static_cast<std::size_t>(j);
            const int above = row[column];
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            row[column] = std::min({above + 1, row[column - 1] + 1, diagonal + cost});
            diagonal = above;
        }
    }
    return row.back();
}

}  // namespace

int EditDistance(const QString& first, const QString& second, bool ignoreCase)
{
    const QString a = ignoreCase ? AsciiUpper(first) : first;
    const QString b = ignoreCase ? AsciiUpper(second) : second;
    if (a.isEmpty())
        return static_cast<int>(b.size());
    if (b.isEmpty())
        return static_cast<int>(a.size());

    qsizetype prefix = 0;
    const qsizetype shorter = std::min(a.size(), b.size());
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix: for "aa" and "aaa" the prefix is 2, the suffix 0
    // and the distance 1.
    while (suffix < shorter - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const QStringView middleA = QStringView(a).mid(prefix, a.size() - prefix - suffix);
    const QStringView middleB = QStringView(b).mid(prefix, b.size() - prefix - suffix);
    if (middleA.isEmpty())
        return static_cast<int>(middleB.size());
    if (middleB.isEmpty())
        return static_cast<int>(middleA.size());
    return MiddleDistance(middleA, middleB);
}

double TextSimilarity(const QString& first, const QString& second, bool ignoreCase)
{
    const QString a = ignoreCase ? QLocale().toUpper(first) : first;
    const QString b = ignoreCase ? QLocale().toUpper(second) : second;
    // Measured after the upper-casing, which can lengthen a text ("ß" becomes "SS"). For "kitten"
    // and "sitting" the result is 1 - 3 / 7, about 0.57.
    const qsizetype longer = std::max(a.size(), b.size());
    if (longer == 0)
        return 1.0;
    return 1.0 - static_cast<double>(EditDistance(a, b, true)) / static_cast<double>(longer);
}

}  // namespace kvw
