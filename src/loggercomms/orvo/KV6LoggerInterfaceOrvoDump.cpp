/*
 * Builds a text picture of the ring image and saves it to a file. The bytes appear twice, first as
 * one symbol each with the head and tail pointers marked underneath, then as hexadecimal. It works
 * on the ring, decode settings and RAM already held, so those must be filled beforehand. The whole
 * text is put together in memory before the file is opened, and the outcome is left in the
 * engine's result.
 */
#include "loggercomms/orvo/KV6LoggerInterfaceOrvoEngine.h"

#include <QFile>
#include <QTextStream>

namespace kvw {

namespace {

QChar Symbol(std::uint8_t value) {
    switch (value) {
    case 0x00:
        return u'0';
    case 0x20:
        return u' ';
    case 0x7E:
        return u'^';
    case 0x7F:
        return u'e';
    case 0x80:
        return u'M';
    case 0xFE:
        return u'v';
    case 0xFF:
        return u'E';
    default:
        return value < 0x80 ? u'+' : u'-';
    }
}

// "H" and "T" under the columns of the head and tail pointers (two characters a column).
QString PointerLine(const QString& label, int head, int tail) {
    // Pointers are reduced to a column of the 64-wide map, so positions 5 and 69 share one. The
    // full values are printed further down.
    const int h = head % 64;
    const int t = tail % 64;
    if (h == t)
        return QStringLiteral("%1  %2X").arg(label, QString(2 * h, u' '));
    // The gap is one short because the first letter fills a place: head 3 and tail 5 give 6
    // spaces, H, 3 spaces, then T at character 10, which is column 5. Equal columns are handled
    // earlier, so the gap is at least 1.
    if (h < t)
        return QStringLiteral("%1  %2H%3T").arg(label, QString(2 * h, u' '), QString(2 * (t - h) - 1, u' '));
    return QStringLiteral("%1  %2T%3H").arg(label, QString(2 * t, u' '), QString(2 * (h - t) - 1, u' '));
}

// The mask keeps the text at four digits, even for a negative value: -1 prints as ffff.
QString Hex4(int value) { return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')); }

}  // namespace

void TKV6OrvoLoggerEngine::DumpOrvoEncodedData(const QString& fileName, const TOrvoStorageInfo& start,
                                               const TOrvoStorageInfo& end) {
    const int last = DecodeSettings().lastPosition;
    const int channels = std::max(1, OrvoLoggedChannelCount(DecodeSettings().loggingMode));
    QString text;
    QTextStream out(&text);
    out << "Encoded Data Debug Dump\r\n=======================\r\n";
    for (const char* line : {"Key: 0 = 00h", "     + = 01h..7Dh", "     ^ = 7Eh", "     e = 7Fh", "     M = 80h",
                             "     - = 82h..FDh", "     v = FEh", "     E = FFh", "       = 20h"})
        out << line << "\r\n";
    out << "                                        1                               2                               3\r\n";
    out << "        0 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 2 3 4 5 6 7 8 9 A B C D E F 0 1 "
           "2 3 4 5 6 7 8 9 A B C D E F\r\n";
    for (int line = 0; line <= last; line += 64) {
        out << "  " << Hex4(line) << "  ";
        // The last position is included, and the final row may be short: with 99 as the last, the
        // second row holds 36 symbols.
        for (int p = line; p < line + 64 && p <= last; ++p)
            out << Symbol(ring_[std::size_t(p)]) << ' ';
        out << "\r\n";
    }
    out << PointerLine(QStringLiteral("Start:"), start.head, start.tail) << "\r\n";
    out << PointerLine(QStringLiteral("End  :"), end.head, end.tail) << "\r\n";
    out << QStringLiteral("Head pointer at start:   %1h\r\n").arg(Hex4(start.head));
    out << QStringLiteral("Tail pointer at start:   %1h\r\n").arg(Hex4(start.tail));
    out << QStringLiteral("NV Overwriting at start: %1\r\n").arg(start.Overwriting() ? 1 : 0);
    out << QStringLiteral("Head pointer at end:     %1h\r\n").arg(Hex4(end.head));
    out << QStringLiteral("Tail pointer at end:     %1h\r\n").arg(Hex4(end.tail));
    out << QStringLiteral("NV Overwriting at end:   %1\r\n").arg(end.Overwriting() ? 1 : 0);
    out << QStringLiteral("Read pointer:            %1h\r\n").arg(Hex4(int(RAMValue(0x67, 2))));
    out << QStringLiteral("Scratchpad length (V):   %1\r\n").arg(RAMByte(0x69));
    out << QStringLiteral("Scratchpad length (NV):  %1\r\n").arg(2 * channels + 1);
    out << "\r\n";
    out << QStringLiteral("Dump of EEROM image [%1h - %2h]:\r\n").arg(Hex4(0), Hex4(last));
    out << "                                                                         1\r\n";
    out << "         0   1   2   3   4   5   6   7   8   9   A   B   C   D   E   F   0   1   2   3   4   5   6   7   8   9 "
           "  A   B   C   D   E   F\r\n\r\n";
    for (int line = 0; line <= last; line += 32) {
        out << "  " << Hex4(line) << "  ";
        for (int p = line; p < line + 32 && p <= last; ++p)
            out << QStringLiteral("%1  ").arg(ring_[std::size_t(p)], 2, 16, QLatin1Char('0'));
        out << "\r\n";
    }
    out.flush();
    QFile file(fileName);
    // Latin-1 gives one byte per character, so the byte count written can be compared with the
    // text's length. The flush is part of the test because buffered data may fail only when it
    // reaches the disk. A failure after opening can leave a partial file, as the old content is
    // already gone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toLatin1()) != text.size() ||
        !file.flush()) {
        SetOrvoExtendedResult(KV6Result::Exception, QStringLiteral("Exception %1 saving file %2")
                                                        .arg(file.errorString(), fileName));
        return;
    }
    ClearResult();
}

}  // namespace kvw
