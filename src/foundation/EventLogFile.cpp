#include "foundation/EventLogFile.h"

#include "foundation/DateTimeValue.h"
#include "foundation/FileUtilities.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/ODShell.h"
#include "foundation/AtomicFileSave.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/XMLConfigurationText.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <zlib.h>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kCompressionLevel = 3;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 9;
constexpr int kMaxSameSecondFiles = 99;
constexpr char kLineEnd[] = "\r\n";

QByteArray JoinLines(const QStringList& lines)
{
    QByteArray text;
    for (const QString& line : lines) text += line.toUtf8() + kLineEnd;
    return text;
}

// Inflates into `out` until the stream ends, but never past `limit` bytes: a small file may
// declare gigabytes.
TEventLogFileState Inflate(const QByteArray& data, qint64 limit, QByteArray& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return TEventLogFileState::Unreadable;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        const auto got = static_cast<qsizetype>(sizeof buffer - stream.avail_out);
        if (out.size() + got > limit) {
            inflateEnd(&stream);
            out.clear();
            return TEventLogFileState::TooLarge;
        }
        out.append(buffer, got);
    }
    // Bytes after the stream's end are damage too (plain lines once appended to it): the file is
    // shown as far as the stream goes and never written to again.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    return whole ? TEventLogFileState::Whole : TEventLogFileState::Damaged;
}

bool IsZlibStream(const QByteArray& bytes)
{
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0x78 && static_cast<uint8_t>(bytes[1]) == 0x5E;
}

// Lines that cannot be written stay in memory and are written whole at the next save.
void ReportWriteFailure(const QString& fileName, const QString& error)
{
    if (ODSEnabled()) ODSLogNamedText(QStringLiteral("EventLog"), fileName + QStringLiteral(": ") + error);
}

QString TimeStampText(TDateTime time)
{
    return SafeDateTimeToString(QStringLiteral("yymmddhhnnss"), time);
}

TDateTime SystemNow()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

}  // namespace

QByteArray CompressEventLogText(const QStringList& lines)
{
    if (lines.isEmpty()) return {};
    const QByteArray text = JoinLines(lines);
    z_stream stream{};
    if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray out(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

TEventLogFileText ReadEventLogFile(const QString& fileName, qint64 maxTextBytes)
{
    TEventLogFileText file;
    const auto tooLarge = [&file, maxTextBytes] {
        file.State = TEventLogFileState::TooLarge;
        file.Reason = QStringLiteral("its text passes %1 bytes").arg(maxTextBytes);
        return file;
    };
    try {
        QByteArray bytes;
        QString failure;
        // A zlib stream is never larger than the text it holds by more than a few bytes a block.
        if (!ReadRegularFile(fileName, maxTextBytes, &bytes, &failure)) {
            if (QFileInfo(fileName).size() > maxTextBytes) return tooLarge();
            file.State = TEventLogFileState::Unreadable;
            file.Reason = failure;
            return file;
        }
        file.Compressed = IsZlibStream(bytes);
        if (file.Compressed) {
            QByteArray text;
            file.State = Inflate(bytes, maxTextBytes, text);
            if (file.State == TEventLogFileState::TooLarge) return tooLarge();
            if (file.State == TEventLogFileState::Damaged)
                file.Reason = QStringLiteral("its zlib stream is cut short or damaged");
            if (file.State == TEventLogFileState::Unreadable)
                file.Reason = QStringLiteral("zlib could not be started");
            bytes = std::move(text);
        }
        file.Lines = SplitTextLines(DecodeUtf8OrWindows1252(bytes));
    } catch (const std::exception& e) {
        file = {};
        file.State = TEventLogFileState::Unreadable;
        file.Reason = QString::fromLocal8Bit(e.what());
    }
    return file;
}

QStringList LoadEventLogLines(const QString& fileName)
{
    return ReadEventLogFile(fileName).Lines;
}

TEventLogFile::TEventLogFile(const QString& folder, const QString& prefix, int linesPerFile, bool compressed,
                             TClock clock)
    : FFolder(QDir(folder).absolutePath() + QLatin1Char('/')),
      FPrefix(prefix),
      FLinesPerFile(std::max(linesPerFile, 0)),
      FCompressed(compressed),
      FClock(clock ? std::move(clock) : TClock(SystemNow))
{
}

TEventLogFile::~TEventLogFile()
{
    CloseAppendFile();
}

std::unique_ptr<TEventLogFile> OpenEventLogFile(const QString& folder, const QString& prefix, int linesPerFile,
                                                bool compressed, TEventLogFile::TClock clock)
{
    std::unique_ptr<TEventLogFile> log(new TEventLogFile(folder, prefix, linesPerFile, compressed, std::move(clock)));
    const bool appendable = log->BuildIndex();
    if (!log->FPrefix.isEmpty() && (log->FIndex.empty() || !appendable)) {
        // The entry of the new file is kept in memory even when the folder cannot be written,
        // so an unwritable folder costs lines, never an endless retry. A newest file that cannot
        // take more lines is left as it is: this run's lines go to a file of their own.
        log->StartNewFile(log->FClock());
        log->MakeLastEntryCurrent({});
        log->WriteInfo(QStringLiteral("New log file created;File,") + log->FCurrentFileName +
                       QStringLiteral(";Compressed,") + (compressed ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
    return log;
}

void CloseEventLogFile(std::unique_ptr<TEventLogFile>& log)
{
    if (!log) return;
    log->SaveCurrentFile();
    log.reset();
}

bool TEventLogFile::BuildIndex()
{
    if (FPrefix.isEmpty()) return true;
    // Names are kept as found: this file system tells case apart.
    const QDir dir(FFolder);
    // A link with a log's name is no log of this program's: it is neither read nor written.
    QStringList names = dir.entryList({FPrefix + QStringLiteral("*.log")}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [this](const QString& name) { return !name.startsWith(FPrefix); }),
                names.end());
    std::sort(names.begin(), names.end());
    FTotalLines = 0;
    FTotalBytes = 0;
    FIndex.clear();
    FProblems.clear();
    QStringList lastLines;
    bool appendable = true;
    for (const QString& name : names) {
        TEventLogFileText file = ReadEventLogFile(FFolder + name);
        // A plain line after a zlib stream is lost to every reader; a compressed log writes its
        // file whole, so it may take over a plain one.
        appendable = file.State == TEventLogFileState::Whole && !(file.Compressed && !FCompressed);
        if (file.State != TEventLogFileState::Whole)
            FProblems.push_back({FFolder + name, file.State, file.Reason, file.Lines.size()});
        // A file not read at all is left out: none of its lines could be shown.
        if (file.State == TEventLogFileState::TooLarge || file.State == TEventLogFileState::Unreadable) continue;
        lastLines = std::move(file.Lines);
        AddIndexEntry(FFolder + name, lastLines);
    }
    // A file its owner marked read-only is left as it is, and so is another user's; appending to
    // it would fail at every line.
    if (appendable && !names.isEmpty()) {
        const QString newest = FFolder + names.back();
        if (QString refusal = AppendRefusal(newest); !refusal.isEmpty()) {
            FProblems.push_back({newest, TEventLogFileState::NotWritable, std::move(refusal), lastLines.size()});
            appendable = false;
        }
    }
    if (!FIndex.empty()) MakeLastEntryCurrent(lastLines);
    return appendable;
}

void TEventLogFile::AddIndexEntry(const QString& fileName, const QStringList& lines)
{
    TFileListEntry entry;
    entry.FileName = fileName;
    entry.FirstLine = FTotalLines + 1;
    entry.LineCount = lines.size();
    entry.Size = JoinLines(lines).size();
    FTotalLines += entry.LineCount;
    FTotalBytes += entry.Size;
    FIndex.push_back(entry);
}

void TEventLogFile::MakeLastEntryCurrent(QStringList lines)
{
    CloseAppendFile();
    const TFileListEntry& last = FIndex.back();
    FCurrentFileName = last.FileName;
    FCurrentLines = std::move(lines);
    FCurrentFirstLine = last.FirstLine;
}

QString TEventLogFile::NewFileName(TDateTime time) const
{
    // Names have second resolution: a file started in the same second as the previous one gets
    // "_NN", which sorts after it and before the next second's file.
    const QString stem = FFolder + FPrefix + TimeStampText(time);
    QString name = stem + QStringLiteral(".log");
    for (int n = 1; n <= kMaxSameSecondFiles; ++n) {
        const bool indexed = std::any_of(FIndex.begin(), FIndex.end(),
                                         [&name](const TFileListEntry& e) { return e.FileName == name; });
        // Whatever stands at a name takes it, a link to nowhere included.
        if (!indexed && !QFileInfo::exists(name) && !QFileInfo(name).isSymLink()) break;
        name = stem + QStringLiteral("_%1.log").arg(n, 2, 10, QLatin1Char('0'));
    }
    return name;
}

void TEventLogFile::StartNewFile(TDateTime time)
{
    CloseAppendFile();
    FCurrentFileName = NewFileName(time);
    FCurrentLines.clear();
    ForcePrivateDirectories(FFolder);
    FUnsaved = !ReplaceFileAtName(FCurrentFileName, QByteArray(), TFileAccess::Private, nullptr);
    AddIndexEntry(FCurrentFileName, FCurrentLines);
    FCurrentFirstLine = FIndex.back().FirstLine;
}

void TEventLogFile::SaveCurrentFile()
{
    if (FCurrentFileName.isEmpty()) return;
    if (!FCompressed && !FUnsaved) return;  // every line is on disk already
    CloseAppendFile();
    const QByteArray bytes = FCompressed ? CompressEventLogText(FCurrentLines) : JoinLines(FCurrentLines);
    // A link planted at the log's name is replaced, never written through.
    FUnsaved = !ReplaceFileAtName(FCurrentFileName, bytes, TFileAccess::Private, nullptr);
    if (FUnsaved) ReportWriteFailure(FCurrentFileName, QStringLiteral("not saved"));
}

void TEventLogFile::CloseAppendFile()
{
    if (FAppendFile.isOpen()) FAppendFile.close();
}

void TEventLogFile::AppendToCurrentFile(const QString& line)
{
    if (FCompressed) return;  // a zlib stream is written whole at roll-over and close
    if (FUnsaved) {
        SaveCurrentFile();  // the whole file again, this line included
        return;
    }
    if (!FAppendFile.isOpen() || FAppendName != FCurrentFileName) {
        CloseAppendFile();
        // Never through a link, and only into a file of this user's, made private if it was not.
        QString failure;
        TDescriptor fd = OpenPrivateFileForAppend(FCurrentFileName, &failure);
        FAppendName = FCurrentFileName;
        if (!fd.Valid() ||
            !FAppendFile.open(fd.Get(), QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered,
                              QFileDevice::AutoCloseHandle)) {
            ReportWriteFailure(FCurrentFileName, fd.Valid() ? FAppendFile.errorString() : failure);
            FUnsaved = true;
            return;
        }
        fd.Release();
    }
    const QByteArray bytes = line.toUtf8() + kLineEnd;
    if (FAppendFile.write(bytes) != bytes.size()) {
        ReportWriteFailure(FCurrentFileName, FAppendFile.errorString());
        FUnsaved = true;
        CloseAppendFile();
    }
}

void TEventLogFile::AddLine(const QString& text)
{
    if (FIndex.empty()) return;  // no prefix: the log manages no files
    if (FLinesPerFile > 0 && FIndex.back().LineCount >= FLinesPerFile) {
        SaveCurrentFile();
        StartNewFile(FClock());
        MakeLastEntryCurrent({});
        WriteInfo(QStringLiteral("Event file created;File,") + FCurrentFileName);
    }
    QString cleaned = text;
    cleaned.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    cleaned.replace(u'\r', u' ');
    cleaned.replace(u'\n', u' ');
    cleaned.replace(u'\t', u' ');
    const QString line = QString::asprintf("%15.9f", FClock()) + cleaned;
    FCurrentLines << line;
    AppendToCurrentFile(line);
    const int64_t size = line.toUtf8().size() + 2;
    FIndex.back().LineCount += 1;
    FIndex.back().Size += size;
    FTotalLines += 1;
    FTotalBytes += size;
    if (FOnLineAdded) FOnLineAdded(*this);
}

void TEventLogFile::WriteEntry(TEventLogEntryKind kind, const QString& text)
{
    AddLine(QChar::fromLatin1(static_cast<char>(kind)) + text);
}

QString TEventLogFile::GetLine(int64_t lineNumber)
{
    const int64_t n = lineNumber;
    if (n < 1 || n > FTotalLines) return QStringLiteral("Invalid log file index (%1)").arg(n);
    if (n >= FCurrentFirstLine && n < FCurrentFirstLine + FCurrentLines.size())
        return FCurrentLines.at(static_cast<qsizetype>(n - FCurrentFirstLine));
    for (TPageCache* cache : {&FCacheA, &FCacheB}) {
        if (!cache->Covers(n)) continue;
        FCacheA.LastUsed = cache == &FCacheA;
        FCacheB.LastUsed = cache == &FCacheB;
        return cache->Lines.at(static_cast<qsizetype>(n - cache->FirstLine));
    }
    const auto entry = std::find_if(FIndex.begin(), FIndex.end(), [n](const TFileListEntry& e) {
        return n >= e.FirstLine && n < e.FirstLine + e.LineCount;
    });
    if (entry == FIndex.end()) return QStringLiteral("Line not found (%1)").arg(n);
    TPageCache& target = FCacheB.LastUsed ? FCacheA : FCacheB;
    target.Lines = LoadEventLogLines(entry->FileName);
    target.FirstLine = entry->FirstLine;
    FCacheA.LastUsed = &target == &FCacheA;
    FCacheB.LastUsed = &target == &FCacheB;
    // Looked up once more only: a file deleted or shortened since the open must not loop.
    if (!target.Covers(n)) return QStringLiteral("Line not found (%1)").arg(n);
    return target.Lines.at(static_cast<qsizetype>(n - target.FirstLine));
}

TDateTime TEventLogFile::LineDateTime(const QString& line)
{
    // Files from a comma locale hold "45000,5": both separators are read.
    return ValToFloatDefAnySeparator(line.left(15).trimmed(), 0.0);
}

}  // namespace kvw
