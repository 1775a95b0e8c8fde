#pragma once

// The user-visible history of what the program did: a series of text files, each holding at most
// a fixed number of lines, read back by global line number as one long list.

#include "foundation/DateTimeType.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvw {

enum class TEventLogEntryKind : char {
    Note = ' ',
    OK = 'v',
    Info = 'I',
    Warning = 'W',
    Error = 'E',
};

struct TFileListEntry {
    QString FileName;       // full path
    int64_t FirstLine = 0;  // global 1-based number of the file's first line
    int64_t LineCount = 0;
    int64_t Size = 0;       // bytes of the text with CR LF after each line
};

using TFileList = std::vector<TFileListEntry>;

// The text of one event log file is bounded: at 10000 lines a file this is over 3 KB a line, so a
// file whose text (plain or inflated) passes it is none of this program's and is not read at all.
inline constexpr qint64 kMaxEventLogTextBytes = qint64(32) << 20;

enum class TEventLogFileState {
    Whole,       // read to its end
    Damaged,     // a compressed stream cut short or corrupt: the lines before the damage
    TooLarge,    // its text passes the bound: no lines
    Unreadable,  // no lines
    NotWritable, // the newest file, read whole, but not this program's to write (read-only, or
                 // another user's): the run's lines go to a file of their own
};

struct TEventLogFileText {
    QStringList Lines;
    TEventLogFileState State = TEventLogFileState::Whole;
    bool Compressed = false;  // begins with 78h 5Eh
    QString Reason;           // what was wrong, when not whole
};

// A file found in the log's folder that was not read whole.
struct TEventLogFileProblem {
    QString FileName;
    TEventLogFileState State = TEventLogFileState::Damaged;
    QString Reason;
    int64_t LinesRead = 0;
};

class TEventLogFile {
public:
    using TClock = std::function<TDateTime()>;
    using TOnLineAdded = std::function<void(TEventLogFile&)>;

    ~TEventLogFile();
    TEventLogFile(const TEventLogFile&) = delete;
    TEventLogFile& operator=(const TEventLogFile&) = delete;

    void AddLine(const QString& text);
    void WriteEntry(TEventLogEntryKind kind, const QString& text);
    void WriteNote(const QString& text) { WriteEntry(TEventLogEntryKind::Note, text); }
    void WriteOK(const QString& text) { WriteEntry(TEventLogEntryKind::OK, text); }
    void WriteInfo(const QString& text) { WriteEntry(TEventLogEntryKind::Info, text); }
    void WriteWarning(const QString& text) { WriteEntry(TEventLogEntryKind::Warning, text); }
    void WriteError(const QString& text) { WriteEntry(TEventLogEntryKind::Error, text); }

    int64_t GetTotalLines() const { return FTotalLines; }
    int64_t GetTotalBytes() const { return FTotalBytes; }
    QString GetLine(int64_t lineNumber);
    static TDateTime LineDateTime(const QString& line);

    void SetOnLineAdded(TOnLineAdded callback) { FOnLineAdded = std::move(callback); }

    const QString& Folder() const { return FFolder; }
    const TFileList& Index() const { return FIndex; }
    const QString& CurrentFileName() const { return FCurrentFileName; }
    // Files of the folder that were skipped or read only in part when the log was opened.
    const std::vector<TEventLogFileProblem>& Problems() const { return FProblems; }

private:
    friend std::unique_ptr<TEventLogFile> OpenEventLogFile(const QString&, const QString&, int, bool,
                                                            TEventLogFile::TClock);
    friend void CloseEventLogFile(std::unique_ptr<TEventLogFile>& log);

    struct TPageCache {
        QStringList Lines;
        int64_t FirstLine = 0;
        bool LastUsed = false;
        bool Covers(int64_t n) const { return n >= FirstLine && n < FirstLine + Lines.size(); }
    };

    TEventLogFile(const QString& folder, const QString& prefix, int linesPerFile, bool compressed, TClock clock);

    // False when the newest file cannot take more lines: it was not read whole, it is a zlib
    // stream and this log writes plain lines, or it may not be written.
    bool BuildIndex();
    void AddIndexEntry(const QString& fileName, const QStringList& lines);
    void MakeLastEntryCurrent(QStringList lines);
    void StartNewFile(TDateTime time);
    QString NewFileName(TDateTime time) const;
    void SaveCurrentFile();
    void AppendToCurrentFile(const QString& line);
    void CloseAppendFile();

    QString FFolder;
    QString FPrefix;
    int FLinesPerFile;
    bool FCompressed;
    TClock FClock;
    int64_t FTotalLines = 0;
    int64_t FTotalBytes = 0;
    TFileList FIndex;
    QString FCurrentFileName;
    QStringList FCurrentLines;
    int64_t FCurrentFirstLine = 0;
    TPageCache FCacheA;
    TPageCache FCacheB;
    TOnLineAdded FOnLineAdded;
    std::vector<TEventLogFileProblem> FProblems;
    QString FAppendName;     // the name FAppendFile was opened by
    QFile FAppendFile;       // plain logs: every line is appended and flushed as it is written
    bool FUnsaved = false;   // an append failed: the whole file is written again at the next save
};

// Builds the index of folder/prefix*.log and makes the newest file current; with no file yet a
// new one is started. The clock gives the local wall-clock time (the system's when empty).
std::unique_ptr<TEventLogFile> OpenEventLogFile(const QString& folder, const QString& prefix, int linesPerFile,
                                                bool compressed, TEventLogFile::TClock clock = {});
void CloseEventLogFile(std::unique_ptr<TEventLogFile>& log);

// Lines of an event log file, plain or one zlib stream (first bytes 78h 5Eh), and how it was read;
// a text that would pass `maxTextBytes` is not read.
TEventLogFileText ReadEventLogFile(const QString& fileName, qint64 maxTextBytes = kMaxEventLogTextBytes);
// Its lines alone: none for a file that is not read.
QStringList LoadEventLogLines(const QString& fileName);
// The lines with CR LF after each as one zlib stream at level 3; empty for no lines.
QByteArray CompressEventLogText(const QStringList& lines);

}  // namespace kvw
