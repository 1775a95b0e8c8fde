/*
 * Supplies built-in distributor lines, restores lines from their stored form and computes the
 * checksum that ties a set of lines to its key. The functions share no state. Each line enters the
 * checksum as Windows-1252 bytes, so a character changed by that conversion changes the key too.
 */
#include "settings/DistributorRecord.h"

#include "foundation/Windows1252.h"

#include <zlib.h>

namespace kvw {

DistributorLines BuiltInDistributorLines()
{
    return {QStringLiteral("Kelvanorix International Ltd"), QStringLiteral("Unit 4, Harbour Business Park"),
            QStringLiteral("Southampton SO14 3TL"),         QStringLiteral("United Kingdom"),
            QStringLiteral("Tel: +44 23 8000 0000"),        QStringLiteral("www.kelvanorix.com")};
}

QString DequoteDistributorLine(const QString& stored)
{
    QString line = stored;
    // The size test keeps a single backslash from serving as both ends. `\A\\B\` gives `A\B`,
    // while `\A\B\` has an unpaired one inside and stays whole.
    if (line.size() >= 2 && line.startsWith(u'\\') && line.endsWith(u'\\')) {
        const QString inner = line.mid(1, line.size() - 2);
        QString unquoted;
        bool paired = true;
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] != u'\\') {
                unquoted += inner[i];
                continue;
            }
            if (i + 1 < inner.size() && inner[i + 1] == u'\\') {
                unquoted += u'\\';
                ++i;
                continue;
            }
            paired = false; // a lone backslash inside: not a quoted form, keep the text
            break;
        }
        if (paired)
            line = unquoted;
    }
    // Runs after the unquoting, so blanks just inside the closing backslash go too.
    while (line.endsWith(u' '))
        line.chop(1);
    return line;
}

qint32 DistributorKey(const DistributorLines& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        // The cut to 255 lets the length fit its one byte. The length marks where a line ends:
        // "AB", "C" and "A", "BC" give different bytes.
        const QByteArray text = ToWindows1252(line).left(255);
        bytes.append(static_cast<char>(text.size()));
        bytes.append(text);
    }
    // zlib complements the register before and after; undoing the final complement leaves the
    // register started from FFFFFFFF.
    const uLong crc =
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    // uLong may be 64 bits wide, so the cast to quint32 drops the high bits that ~ sets. A crc of
    // 0 gives FFFFFFFF, which is -1.
    return static_cast<qint32>(static_cast<quint32>(~crc));
}

} // namespace kvw
