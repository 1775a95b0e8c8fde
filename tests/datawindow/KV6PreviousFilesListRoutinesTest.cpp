/*
 * Checks the list that remembers, for each data file, where its window stood and which part of the
 * graph it showed. The first tests turn entries into lines of text and back, and save and load
 * lists in a temporary folder. Others use the shared PreviousFilesList(), which is written when a
 * data window closes and read when the same file is loaded again; they hold a DataWindowTestScope
 * while they run. The recent-file tests fill a HistorySettings of their own with keys of the same
 * form: a local path, or a path after "Web:".
 */
#include "datawindow/KV6PreviousFilesListRoutines.h"

#include "DataWindowTestScope.h"
#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ScopedEnvironment.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <limits>

namespace kvw {
namespace {

// With the default left, the numbers are nonzero and differ from one another, so an item that is
// lost or swapped with another on its way through the text shows up when whole entries are
// compared.
TPreviousFilesListEntry Entry(const QString& name, int left = 10)
{
    TPreviousFilesListEntry e;
    e.FileName = name;
    // Fourteen significant digits, within the fifteen the file keeps, so the value comes back
    // exactly and can be compared with ==.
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
    // The second name holds both a quote and the comma that separates items, so it comes back
    // whole if the writer quotes it and the reader undoes that. The empty name must survive as
    // well.
    for (const QString& name : {QStringLiteral("/data/a.kvx"), QStringLiteral("/my data/\"x\",y.kvx"),
                               QStringLiteral("Web:/store/b c.kvx"), QString()}) {
        const TPreviousFilesListEntry e = Entry(name);
        const QString line = PreviousFilesEntryToLine(e);
        EXPECT_EQ(PreviousFilesEntryFromLine(line), e) << line.toStdString();
    }
    // A space is enough to have the name quoted. A name without one is written bare, as the
    // capacity test shows with /f100.kvx.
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
    // Left is the fourth item of a line, the window state the seventh and the cursor sample the
    // fourteenth. An item that is missing or is not a number reads as 0 without disturbing its
    // neighbours: in the third line zz gives left 0, yet the state after it still reads as 1.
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
    list.Remember(Entry(QStringLiteral("/a.kvx"), 3));
    list.Remember(Entry(QStringLiteral("/A.KVX"), 4)); // another file on Linux
    // From the top the list is now /A.KVX, /a.kvx with left 3, and the web file. Remembering
    // /a.kvx again replaced its first entry and lifted it above the web file, so four calls leave
    // three entries.
    ASSERT_EQ(list.Count(), 3);
    TPreviousFilesListEntry e;
    ASSERT_TRUE(list.GetEntry(1, e));
    EXPECT_EQ(e.Left, 3);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("Web:/s/b.kvx")), 2);
    // Web keys are matched by case too. A name that is not in the list gives -1, which GetEntry
    // refuses below.
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("web:/S/B.kvx")), -1);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("/none.kvx")), -1);
    // Valid indexes run from 0 to Count() - 1, so with three entries 3 is the first one past the
    // end.
    EXPECT_FALSE(list.GetEntry(3, e));
    EXPECT_FALSE(list.GetEntry(-1, e));
}

TEST(PreviousFilesList, CapacityDropsTheOldestAcrossSaveAndLoad)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KVW.pfl"));
    TPreviousFilesList list(100);
    // One file more than the list holds: remembering /f100.kvx pushes out /f0.kvx, the oldest, and
    // leaves /f100.kvx at the top and /f1.kvx at the bottom.
    for (int i = 0; i < 101; ++i)
        list.Remember(Entry(QStringLiteral("/f%1.kvx").arg(i)));
    EXPECT_EQ(list.Count(), 100);
    EXPECT_EQ(list.FindInPreviousFilesList(QStringLiteral("/f0.kvx")), -1);
    ASSERT_TRUE(list.SavePreviousFilesList(path));

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One CR LF for each entry, the last one included.
    EXPECT_EQ(bytes.count("\r\n"), 100);
    EXPECT_TRUE(bytes.startsWith("/f100.kvx,"));

    TPreviousFilesList loaded;
    ASSERT_TRUE(loaded.LoadPreviousFilesList(path));
    ASSERT_EQ(loaded.Count(), 100);
    TPreviousFilesListEntry e;
    // The bottom entry is compared as a whole, so this covers both the order of the lines and the
    // numbers in them.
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

    // A load has to find out that it can read the file before it touches the entries; if it
    // cleared the list first, /kept.kvx would be gone here.
    EXPECT_FALSE(list.LoadPreviousFilesList(dir.filePath(QStringLiteral("missing.pfl"))));
    EXPECT_FALSE(list.LoadPreviousFilesList(dir.path())); // a folder
    EXPECT_EQ(list.Count(), 1);

    TPreviousFilesList other;
    other.Remember(Entry(QStringLiteral("/new.kvx")));
    // Saving does not create missing folders; the caller has to make them first, as the
    // damaged-list test does with mkpath.
    EXPECT_FALSE(other.SavePreviousFilesList(dir.filePath(QStringLiteral("no/such/KVW.pfl"))));
    EXPECT_FALSE(other.SavePreviousFilesList(dir.path()));
    TPreviousFilesList reread;
    // The second failed save was aimed at the very folder that holds this file, which still has
    // its entry at index 0.
    ASSERT_TRUE(reread.LoadPreviousFilesList(path));
    EXPECT_EQ(reread.FindInPreviousFilesList(QStringLiteral("/kept.kvx")), 0);
}

// The exit writes the list over its file: a file that is damaged or cannot be read is copied aside
// and told first, and what can still be read of it is kept.
TEST(PreviousFilesListFile, ADamagedListIsKeptAsideAndToldBeforeTheExitWritesIt)
{
    test::DataWindowTestScope scope;
    // A folder of its own: another test program running beside this one keeps its list there too.
    const QTemporaryDir data;
    test::ScopedEnvironment environment;
    environment.Set("XDG_DATA_HOME", data.path().toUtf8());
    const QString path = GetPreviousFilesListFileName();
    // Ends the test before anything is written if the list's file name does not follow the
    // variable; otherwise a list outside the temporary folder would be overwritten.
    ASSERT_TRUE(path.startsWith(data.path())) << path.toStdString();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    TPreviousFilesList two;
    two.Remember(Entry(QStringLiteral("/b.kvx")));
    two.Remember(Entry(QStringLiteral("/a.kvx")));
    ASSERT_TRUE(two.SavePreviousFilesList(path));
    const QByteArray sound = test::ReadFileBytes(path);
    // The line of /a.kvx with its line break: it was remembered last and so stands first in the
    // file.
    const QByteArray firstLine = sound.left(sound.indexOf('\n') + 1);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int entries; // read from it
    };
    // Past the size limit (9 << 20 is 9 MiB of junk) nothing is read, not even the two good lines
    // at the front. Short junk at the end adds no entry. NUL bytes ahead of the second line cost
    // that entry alone. The cut takes the line break and five characters before it, and the
    // shortened line still counts as an entry.
    const Case cases[] = {
        {"sound", sound, 2},
        {"junk appended past the size limit", sound + QByteArray(9 << 20, '\x9c'), 0},
        {"junk appended", sound + QByteArray("\x9c\x00\x01zz", 5), 2},
        {"NUL bytes in an entry", firstLine + QByteArray(20, '\0') + sound.mid(firstLine.size()), 1},
        {"cut short", sound.chopped(7), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString kept = path + QStringLiteral(".damaged");
        // The copy, the dialogs and the shared list are all cleared in each pass, so that what is
        // checked below comes from this case's file.
        QFile::remove(kept);
        test::WriteFileBytes(path, c.bytes);
        scope.Presenter.Requests.clear();
        PreviousFilesList().Clear();
        InitialisePreviousFilesList();
        EXPECT_EQ(PreviousFilesList().Count(), c.entries);
        if (c.bytes == sound) {
            EXPECT_FALSE(QFile::exists(kept));
            EXPECT_TRUE(scope.DialogTexts().isEmpty());
            continue;
        }
        // The copy must hold the damaged bytes unchanged, since the exit below writes over the
        // original.
        EXPECT_EQ(test::ReadFileBytes(kept), c.bytes);
        ASSERT_EQ(scope.DialogTexts().size(), 1);
        EXPECT_TRUE(scope.DialogTexts().front().contains(kept)) << scope.DialogTexts().front().toStdString();
        // Writes back what could be read. For the file past the size limit that is an empty list,
        // which must still load as an undamaged file with no entries.
        SavePreviousFilesListAtExit();
        QString damage;
        TPreviousFilesList reread;
        ASSERT_TRUE(reread.LoadPreviousFilesList(path, &damage));
        EXPECT_TRUE(damage.isEmpty()) << damage.toStdString();
        EXPECT_EQ(reread.Count(), c.entries);
    }
}

TEST(RecentFiles, MovesToTopCutsToKeepAndRemembersFolder)
{
    HistorySettings history;
    for (int i = 1; i <= 11; ++i)
        AddToRecentFiles(history, 10, QStringLiteral("/data/trip%1.kvx").arg(i));
    ASSERT_EQ(history.RecentFiles.size(), 10);
    EXPECT_EQ(history.RecentFiles.front(), QStringLiteral("/data/trip11.kvx"));
    EXPECT_FALSE(history.RecentFiles.contains(QStringLiteral("/data/trip1.kvx")));

    // The file is already in the full list, so it moves to the top and nothing drops off the end.
    AddToRecentFiles(history, 10, QStringLiteral("/data/trip5.kvx"));
    EXPECT_EQ(history.RecentFiles.size(), 10);
    EXPECT_EQ(history.RecentFiles.front(), QStringLiteral("/data/trip5.kvx"));
    EXPECT_EQ(history.RecentFiles.count(QStringLiteral("/data/trip5.kvx")), 1);

    AddToRecentFiles(history, 10, QStringLiteral("/other/x.kvx"));
    // The folder is kept with its closing slash. Twelve files were added from /data/, yet it
    // stands in the list once.
    EXPECT_EQ(history.RecentFolders.front(), QStringLiteral("/other/"));
    EXPECT_EQ(history.RecentFolders.count(QStringLiteral("/data/")), 1);

    AddToRecentWebFiles(history, 10, QStringLiteral("/store/w.kvx"));
    EXPECT_EQ(history.RecentFiles.front(), QStringLiteral("Web:/store/w.kvx"));
    // A web file goes into the recent files under its prefix but leaves the recent folders as they
    // were.
    EXPECT_EQ(history.RecentFolders.front(), QStringLiteral("/other/"));
}

TEST(RecentFiles, KeyOfDataSetBySource)
{
    struct Case {
        std::uint8_t source;
        const char* key;
    };
    const Case cases[] = {{0, ""}, {2, ""}, {3, "/f.kvx"}, {4, "/f.kvx"}, {5, "Web:/w/f.kvx"}, {6, "Web:/w/f.kvx"}};
    HistorySettings history;
    for (const Case& c : cases) {
        const QString key = PreviousFilesKeyOfDataSet(c.source, QStringLiteral("/f.kvx"), QStringLiteral("/w/f.kvx"));
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << int(c.source);
        AddFileKeyToOpenFiles(history, key);
    }
    // Newest first: the empty keys of sources 0 and 2 were not added, and the second use of each
    // other key made no second entry.
    EXPECT_EQ(history.OpenFiles, (QStringList{QStringLiteral("Web:/w/f.kvx"), QStringLiteral("/f.kvx")}));
}

// A window closed twice keeps one entry with its later state; opening the file again brings it back.
TEST(PreviousFilesList, ClosingAndReopeningAWindowRestoresItsView)
{
    test::DataWindowTestScope scope;
    const QString path = test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"));
    for (int left : {30, 60}) {
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(path);
        ASSERT_NE(window, nullptr);
        // The range set below starts at sample 2, so the trip needs at least two samples.
        ASSERT_GE(window->DataSet().SamplesLogged, 2);
        window->setGeometry(left, 40, 900, 500);
        window->SetChildStartAndEndSamples(2, window->DataSet().SamplesLogged);
        window->SetChildGraphPixelsPerDay(500);
        ASSERT_TRUE(window->close());
        test::DataWindowTestScope::FlushDeletes();
    }
    ASSERT_EQ(PreviousFilesList().Count(), 1);
    TKV6MDIChildDataForm* reopened = LoadKelvanorixLocalDataFileIntoNewChild(path);
    ASSERT_NE(reopened, nullptr);
    // The left edge of the second pass, not the 30 of the first.
    EXPECT_EQ(reopened->geometry().left(), 60);
    EXPECT_EQ(reopened->DataSet().StartSample, 2);
    // The span it showed, at the same size, gives the scale back.
    EXPECT_NEAR(reopened->DataSet().GraphPixelsPerDay, 500, 1e-6);

    // A negative position restores at 0; an empty window has no entry of its own.
    TPreviousFilesList moved;
    TPreviousFilesListEntry e = Entry(path, -50);
    e.Top = -5;
    // The helper gives state 2; with 0 the window is restored as normal, and its geometry can be
    // compared with the entry's position.
    e.WindowState = 0;
    moved.InsertEntry(0, e);
    ApplyPreviousFilesEntryToKV6MDIChild(moved, *reopened, 0);
    EXPECT_EQ(reopened->geometry().left(), 0);
    EXPECT_EQ(reopened->geometry().top(), 0);
    TKV6MDIChildDataForm empty;
    EXPECT_FALSE(RestoreChildFromPreviousFilesList(PreviousFilesList(), empty));
}

// A size kept in the list comes back held to the screen, and a place to start on it: a damaged
// entry of the largest numbers does not make the data window of a small trip 2^31 - 1 pixels a side.
TEST(PreviousFilesList, AWindowComesBackHeldToTheScreen)
{
    test::DataWindowTestScope scope;
    const QString path = test::FixturePath(QStringLiteral("kvx/fixture-plain.kvx"));
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    constexpr int most = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        std::array<int, 4> kept; // left, top, width, height as the file holds them
        QRect restored;          // before the window's own minimum size
    };
    // Sizes are cut to the available area and positions to its last pixel: with 800 by 600
    // available, the largest numbers give a window of 800 by 600 at 799, 599. Position and size
    // are held separately, so the third window keeps its place at 10, 20 although it then reaches
    // past the right and bottom edges.
    const Case cases[] = {
        {"the largest numbers", {most, most, most, most}, QRect(room.width() - 1, room.height() - 1, room.width(), room.height())},
        {"on the screen", {30, 40, 300, 200}, QRect(30, 40, 300, 200)},
        {"larger than the screen", {10, 20, room.width() + 1, room.height() * 2}, QRect(10, 20, room.width(), room.height())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPreviousFilesListEntry e = Entry(path);
        e.WindowState = 0;
        e.Left = c.kept[0];
        e.Top = c.kept[1];
        e.Width = c.kept[2];
        e.Height = c.kept[3];
        // Stored under the path that is loaded next, so the load finds it. From the second pass on
        // it replaces the entry left by closing the window before.
        PreviousFilesList().Remember(e);
        TKV6MDIChildDataForm* window = LoadKelvanorixLocalDataFileIntoNewChild(path);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->pos(), c.restored.topLeft());
        // The window's minimum size wins over the kept size, which matters for the small 300 by
        // 200 case.
        EXPECT_EQ(window->size(), c.restored.size().expandedTo(window->minimumSize()));
        window->close();
        test::DataWindowTestScope::FlushDeletes();
    }
}

}  // namespace
}  // namespace kvw
