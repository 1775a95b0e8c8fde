// Steps of the start-up that work on folders: creating the program folders and pruning old files.

#include "support/QStringPrinter.h"
#include "foundation/KVWStartupLog.h"
#include "shell/kwinit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kvw {
namespace {

// Captures the start-up lines of a run with a log file of its own.
class TLineCapture : public IStartupLogDisplay
{
public:
    // The folder source is set before the log is created, so the file lands in this object's
    // temporary folder. The display in use before is remembered for the destructor.
    TLineCapture() : FPrevious(StartupLogDisplay())
    {
        SetStartupLogFolderSource([this] { return FLogs.path() + QLatin1Char('/'); });
        ResetStartupLog();
        CreateStartupLog();
        SetStartupLogDisplay(this);
    }
    // The display is handed back first, so no line reaches a half-destroyed object. The folder
    // source must go too, as its lambda holds this object's address.
    ~TLineCapture() override
    {
        SetStartupLogDisplay(FPrevious);
        SetStartupLogFolderSource({});
        ResetStartupLog();
    }
    // The log keeps pointers to this very object, which a copy would not replace.
    TLineCapture(const TLineCapture&) = delete;
    TLineCapture& operator=(const TLineCapture&) = delete;
    void AddTimedLine(const QString& text) override { Lines << text; }
    // Matches any part of a line, so callers need not give the full text.
    bool Has(const QString& part) const { return !Lines.filter(part).isEmpty(); }

    QStringList Lines;

private:
    QTemporaryDir FLogs;
    IStartupLogDisplay* FPrevious;
};

void Touch(const QString& name)
{
    QFile file(name);
    // A failure here ends this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(InitialisationSteps, ForceKVWDirectoryCreatesMissingFoldersAndLogsEveryOutcome)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    struct TCase
    {
        QString Folder;
        bool Created;
        QString Line;
    };
    const QString nested = root.filePath(QStringLiteral("a/b/c/"));
    // The order matters: the first case creates the folder that the second finds in place. In the
    // third, /dev/full is a device, so no folder can be made below it.
    const std::vector<TCase> cases = {
        {nested, true, QStringLiteral("Creating folder ") + nested + QLatin1Char('.')},
        {nested, true, QStringLiteral("Folder ") + nested + QStringLiteral(" already exists.")},
        {QStringLiteral("/dev/full/sub/"), false, QStringLiteral("creating folder /dev/full/sub/")},
    };
    for (const TCase& c : cases) {
        TLineCapture capture;
        // True means the folder is there afterwards, even when nothing had to be created.
        EXPECT_EQ(ForceKVWDirectory(c.Folder), c.Created) << c.Folder.toStdString();
        EXPECT_TRUE(capture.Has(c.Line)) << capture.Lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(QFileInfo(c.Folder).isDir(), c.Created);
    }
}

TEST(InitialisationSteps, OldLogsKeepTheLastTwentyByNameAndTemporaryFilesGo)
{
    struct TCase
    {
        int Present;
        int Deleted;
    };
    // Covers five files above the limit of 20, exactly the limit, and an empty folder.
    for (const TCase& c : {TCase{25, 5}, TCase{20, 0}, TCase{0, 0}}) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        QStringList names;
        for (int i = 0; i < c.Present; ++i) {
            // The zero padding makes name order follow number order; unpadded, 10 would sort
            // before 2.
            names << root.filePath(QStringLiteral("KVW Startup Log 2020-01-%1.log").arg(i + 1, 2, 10, QLatin1Char('0')));
            Touch(names.back());
        }
        Touch(root.filePath(QStringLiteral("other.log")));
        TLineCapture capture;
        EXPECT_EQ(KeepNewestLogs(root.path(), QStringLiteral("KVW Startup Log*.log"), 20,
                                 QStringLiteral("Checking in %1"), QStringLiteral("Deleted = %1")),
                  c.Deleted);
        // Of 25 logs, 01 to 05 go and 06 to 25 stay.
        for (int i = 0; i < c.Present; ++i)
            EXPECT_EQ(QFile::exists(names[i]), i >= c.Deleted) << i;
        EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("other.log"))));
        EXPECT_TRUE(capture.Has(QStringLiteral("Checking in ") + root.path()));
        // The count is logged only when something was deleted.
        EXPECT_EQ(capture.Has(QStringLiteral("Deleted = ")), c.Deleted > 0);
    }

    QTemporaryDir previews;
    for (const char* name : {"a.pdf", "b.pdf", "keep.txt"})
        Touch(previews.filePath(QString::fromLatin1(name)));
    TLineCapture capture;
    // Unlike the logs, no newest files are kept: every match goes, and the returned 2 also fills
    // the %1 of the logged line.
    EXPECT_EQ(CleanFolder(previews.path(), QStringLiteral("*.pdf"), QStringLiteral("Checking %1"),
                          QStringLiteral("Temporary PDF preview files deleted = %1")),
              2);
    EXPECT_EQ(QDir(previews.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});
    EXPECT_TRUE(capture.Has(QStringLiteral("Temporary PDF preview files deleted = 2")));
}

} // namespace
} // namespace kvw
