#include "datawindow/KV6PreviousFilesListRoutines.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kvw {
namespace {

TPreviousFilesListEntry Entry(const QString& name, int left = 10)
{
    TPreviousFilesListEntry e;
    e.FileName = name;
    e.LastUsed = 46000.123456789;
    e.Top = 20;
    e.Left = left;
    e.Width = 800;
    e.Height = 600;
    e.WindowState = 2;
    e.GraphLDSDateTimeAtLeft = 45000.25;
    e.GraphLoggedValueAtTop = 12.5;
    e.GraphPixelsPerDay = 2.75; // the file keeps 15 significant digits
    e.GraphPixelsPerLoggedValue = 7.25;
    e.StartSample = 3;
    e.EndSample = 99;
    e.CursorSample = 7;
    return e;
}

TEST(PreviousFilesEntry, LineRoundTripKeepsEveryItemAndQuotesNames)
{
    for (const QString& name : {QStringLiteral("/data/a.kvx"), QStringLiteral("/my data/\"x\",y.kvx"),
                               QStringLiteral("Web:/store/b c.kvx"), QString()}) {
        const TPreviousFilesListEntry e = Entry(name);
        const QString line = PreviousFilesEntryToLine(e);
        EXPECT_EQ(PreviousFilesEntryFromLine(line), e) << line.toStdString();
    }
    EXPECT_TRUE(PreviousFilesEntryToLine(Entry(QStringLiteral("/my data/a.kvx"))).startsWith("\"/my data/a.kvx\","));
}

TEST(PreviousFilesEntry, ShortOrDamagedLinesReadAsZero)
{
    struct Case {
        const char* line;
        int left;
        int state;
        int cursor;
    };
    const Case cases[] = {
        {"/a.kvx,1.0,5,6", 6, 0, 0},          // fewer than fourteen items
        {"/a.kvx,1,5,6,7,8,7,0,0,0,0,1,2,3", 6, 0, 3}, // window state 7 restores as normal
        {"/a.kvx,x,y,zz,7,8,1,0,0,0,0,1,2,q", 0, 1, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const TPreviousFilesListEntry e = PreviousFilesEntryFromLine(QString::fromLatin1(c.line));
        EXPECT_EQ(e.Left, c.left) << c.line;
        EXPECT_EQ(e.WindowState, c.state) << c.line;
        EXPECT_EQ(e.CursorSample, c.cursor) << c.line;
    }
}

TEST(PreviousFilesList, RememberKeepsOneEntryPerFileAtTheTop)
{
    TPreviousFilesList list;
    list.Remember(Entry(QStringLiteral("/a.kvx"), 1));
    list.Remember(Entry(QStringLiteral("Web:/s/b.kvx"), 2));
    list.Remember(Entry(QStringLiteral("/A.KVX"), 3)); // same file, other case
    ASSERT_EQ(list.Count(), 2);
    TPreviousFilesListEntry e;
    ASSERT_TRUE(list.GetEntry(0, e));
    EXPECT_EQ(e.Left, 3);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("web:/S/B.kvx")), 1);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("/none.kvx")), -1);
    EXPECT_FALSE(list.GetEntry(2, e));
    EXPECT_FALSE(list.GetEntry(-1, e));
}

TEST(PreviousFilesList, CapacityDropsTheOldestAcrossSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KVW.pfl"));
    TPreviousFilesList list(100);
    for (int i = 0; i < 101; ++i)
        list.Remember(Entry(QStringLiteral("/f%1.kvx").arg(i)));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("/f0.kvx")), -1);
    ASSERT_TRUE(list.SavePreviousFilesList(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 100);
    EXPECT_TRUE(bytes.startsWith("/f100.kvx,"));

    TPreviousFilesList loaded;
    ASSERT_TRUE(loaded.LoadPreviousFilesList(path));
    ASSERT_EQ(loaded.Count(), 100);
    TPreviousFilesListEntry e;
    ASSERT_TRUE(loaded.GetEntry(99, e));
    EXPECT_EQ(e, Entry(QStringLiteral("/f1.kvx")));
}

TEST(PreviousFilesList, FailedLoadOrSaveLeavesListAndFileAsTheyWere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KVW.pfl"));
    TPreviousFilesList list;
    list.Remember(Entry(QStringLiteral("/kept.kvx")));
    ASSERT_TRUE(list.SavePreviousFilesList(path));

    EXPECT_FALSE(list.LoadPreviousFilesList(dir.filePath(QStringLiteral("missing.pfl"))));
    EXPECT_FALSE(list.LoadPreviousFilesList(dir.path())); // a folder
    EXPECT_EQ(list.Count(), 1);

    TPreviousFilesList other;
    other.Remember(Entry(QStringLiteral("/new.kvx")));
    EXPECT_FALSE(other.SavePreviousFilesList(dir.filePath(QStringLiteral("no/such/KVW.pfl"))));
    EXPECT_FALSE(other.SavePreviousFilesList(dir.path()));
    TPreviousFilesList reread;
    ASSERT_TRUE(reread.LoadPreviousFilesList(path));
    EXPECT_EQ(reread.FindInPreviousFilesList(QStringLiteral("/kept.kvx")), 0);
}

}  // namespace
}  // namespace kvw
