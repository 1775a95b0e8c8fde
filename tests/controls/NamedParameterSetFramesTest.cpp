/*
 * Follows a parameter set from its file on disk to the list and the selection frame that show it.
 * The NPSFrames fixture points the program at a temporary folder, saves one set there and replaces
 * the file dialogs with FakeNPSDialogs. Its history list names that set, one without a file and an
 * empty entry, and the frames reorder this same list through a pointer. Failures are read from the
 * scripted presenter's requests. The look of a list item is checked apart from this, as a plain
 * function of state and colour code.
 */
#include "foundation/ScriptedPresenter.h"
#include "support/TestSupport.h"
#include "foundation/ProgramFolders.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "platform/RegistryValues.h"
#include "controls/ColourSelectorFrame.h"
#include "controls/ControlHelpers.h"
#include "controls/FilenameComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "controls/NamedParameterSelectionFrame.h"
#include "controls/NamedParameterSetComboFrame.h"
#include "support/QStringPrinter.h"
#include "support/TestPaths.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kvw {
namespace {

constexpr std::int32_t kRed = 0x0000FF;

class FakeNPSDialogs : public INPSFileDialogs
{
public:
    // The proposed name is recorded before the answer is given, so a cancelled dialog leaves its
    // trace too. An empty Chosen plays the cancel.
    bool ChooseFile(const TNPSFileDialogRequest& request, QString& fileName) override
    {
        Initial = request.InitialFileName;
        fileName = Chosen;
        return !Chosen.isEmpty();
    }
    QString Chosen;
    QString Initial;
};

// A parameter-set folder of its own holding the set "Red set".
class NPSFrames : public ::testing::Test
{
protected:
    // The order matters: the registry file is closed, which flushes it, before it is named as the
    // source, and the folder is created before a set is saved into it. A failed ASSERT here makes
    // the test body be skipped, though TearDown still runs.
    void SetUp() override
    {
        QFile values(dir.path() + "/registry.ini");
        ASSERT_TRUE(values.open(QIODevice::WriteOnly));
        values.write("[HKLM\\Software\\Kelvanorix\\Installation]\nCommonDocuments=" + QFile::encodeName(dir.path()) +
                     "/shared\n");
        values.close();
        SetRegistryValuesFileName(dir.path() + "/registry.ini");
        ASSERT_TRUE(QDir().mkpath(GetUserNPSFolder()));
        TNamedParameterSet set;
        set.Colour = kRed;
        ASSERT_TRUE(RequireNPSSaveOK(QStringLiteral("test"), QStringLiteral("Red set"), set));
        SetNPSFileDialogs(&dialogs);
    }
    // Both settings would outlast the fixture, and the dialogs pointer would then refer to a
    // destroyed member.
    void TearDown() override
    {
        SetNPSFileDialogs(nullptr);
        SetRegistryValuesFileName({});
    }

    // Members are destroyed in reverse order, so the folder is removed after the presenter and the
    // dialogs are gone.
    QTemporaryDir dir;
    TScriptedPresenter presenter;
    FakeNPSDialogs dialogs;
    QStringList history{QStringLiteral("Red set"), QStringLiteral("Gone"), QString()};
};

// With state Cached the code decides the look: 0 means not known yet, 2 and 6 give a name without
// a swatch, and 1 gives a black swatch rather than the QColor(1, 0, 0) that number would be as a
// colour. In the three other states the text and colours come from the state.
TEST(NPSItemLook, EachStateHasItsTextAndColours)
{
    const QColor grey(0x80, 0x80, 0x80);
    const QColor none = ColourToQColor(kNoCaseColour);
    const struct
    {
        TNPSItemState state;
        std::int32_t code;
        const char* text;
        QColor pen, swatch, textColour;
    } cases[] = {
        {TNPSItemState::Cached, 0, "Unknown", grey, none, QColor(0x80, 0x80, 0)},
        {TNPSItemState::NoSet, 0, "No parameter set loaded", grey, none, grey},
        {TNPSItemState::Missing, 0, "Parameter set \"S\" not found", grey, none, QColor(0x80, 0, 0)},
        {TNPSItemState::Error, 0, "Error loading parameter set \"S\"", grey, none, QColor(255, 0, 0)},
        {TNPSItemState::Cached, 2, "S", Qt::black, none, Qt::black},
        {TNPSItemState::Cached, 6, "S", Qt::black, none, Qt::black},
        {TNPSItemState::Cached, 1, "S", Qt::black, Qt::black, grey},
        {TNPSItemState::Cached, kRed, "S", Qt::black, QColor(255, 0, 0), grey},
    };
    for (const auto& c : cases) {
        const TNPSItemLook look = NPSItemLook(c.state, c.code, QStringLiteral("S"));
        EXPECT_EQ(look.Text, QString::fromLatin1(c.text));
        EXPECT_EQ(look.Pen, c.pen) << c.text;
        EXPECT_EQ(look.Swatch, c.swatch) << c.text;
        EXPECT_EQ(look.TextColour, c.textColour) << c.text;
    }
}

// ItemState returns the state and hands the colour code back through its second argument. It
// answers from what it remembers until the list is dropped down, so moving the file away has no
// effect before showPopup.
TEST_F(NPSFrames, ListItemsShowTheirSetsAndNoticeADeletedFileAtTheNextDropDown)
{
    TNamedParameterSetComboFrame frame;
    frame.ConfigureForParameterSets(&history, 10);
    frame.resize(300, 30);
    frame.show();
    std::int32_t code = 0;
    EXPECT_EQ(frame.ItemState(QStringLiteral("Red set"), code), TNPSItemState::Cached);
    EXPECT_EQ(code, kRed);
    EXPECT_EQ(frame.ItemState(QStringLiteral("Gone"), code), TNPSItemState::Missing);
    EXPECT_EQ(frame.ItemState(QStringLiteral("  "), code), TNPSItemState::NoSet);

    const QString file = GetUserNPSFileName(QStringLiteral("Red set"));
    const QString aside = file + ".aside";
    // Renamed rather than deleted, so that the same set can come back further down.
    ASSERT_TRUE(QFile::rename(file, aside));
    EXPECT_EQ(frame.ItemState(QStringLiteral("Red set"), code), TNPSItemState::Cached); // until dropped down
    // Opening the list is what makes the frame look at the files again; closing it at once is
    // enough for the test.
    frame.Combo()->showPopup();
    frame.Combo()->hidePopup();
    EXPECT_EQ(frame.ItemState(QStringLiteral("Red set"), code), TNPSItemState::Missing);
    ASSERT_TRUE(QFile::rename(aside, file));
    frame.Combo()->showPopup();
    QAbstractItemView* view = frame.Combo()->view();
    // The item's rectangle and the picture are both taken while the list is open, so they describe
    // the same layout.
    const QRect first = view->visualRect(view->model()->index(0, 0));
    const QImage list = view->viewport()->grab().toImage();
    list.save(kvw::test::ArtefactPath(QStringLiteral("controls-nps-list.png")));
    frame.Combo()->hidePopup();
    EXPECT_EQ(frame.ItemState(QStringLiteral("Red set"), code), TNPSItemState::Cached);
    // visualRect counts in logical pixels but the grabbed image in device pixels. At a ratio of 2
    // a point at 18 lies at 36 in the image, so the sampled point is scaled before it is read.
    const qreal ratio = list.devicePixelRatio();
    EXPECT_EQ(list.pixelColor(QPointF(first.left() + 18, first.center().y()).toPoint() * ratio),
              QColor(255, 0, 0));

    // Its own "..." does nothing: the dialogs that use it decide.
    frame.FilenameComboFrame1()->ChooseFileButton()->click();
    EXPECT_TRUE(dialogs.Initial.isEmpty());
}

// A load either replaces the record, the colour selector and the shown name together, or reports
// to the presenter and leaves the record and colour as they were. The steps build on each other,
// since each one starts from what the one before left in the frame and in history.
TEST_F(NPSFrames, SelectionFrameLoadsTheSetShowsItsColourAndKeepsItsRecordOnFailure)
{
    TNamedParameterSelectionFrame frame;
    frame.NamedParameterSetComboFrame()->ConfigureForParameterSets(&history, 10);
    EXPECT_EQ(frame.NPSSaveAsButton()->text(), QStringLiteral("Save NPS"));

    EXPECT_TRUE(frame.RequireNPSLoadSelectedNPSOK(QStringLiteral("Red set")));
    EXPECT_EQ(frame.NPS().Colour, kRed);
    EXPECT_EQ(frame.NPSColourSelector()->GetColour(), kRed);
    EXPECT_EQ(frame.GetColourCode(), kRed);
    EXPECT_EQ(frame.GetNPSFileName(), QStringLiteral("Red set"));
    EXPECT_EQ(frame.Combo()->currentIndex(), 0);

    EXPECT_FALSE(frame.RequireNPSLoadSelectedNPSOK(QStringLiteral("Gone")));
    // An ASSERT, because the next line would index an empty list if no message had come.
    ASSERT_EQ(presenter.Requests.size(), 1u);
    EXPECT_TRUE(presenter.Requests[0].Text.contains(QStringLiteral("Unable to load parameter set \"Gone\"")));
    EXPECT_EQ(frame.NPS().Colour, kRed);
    EXPECT_EQ(frame.NPSColourSelector()->GetColour(), kRed);

    // The "..." button: the load dialog, preset to the shown set, then the chosen set is loaded.
    frame.SetNPSColour(NPSColour::NotSpecified);
    // The selector is off red now, so the red expected after the button click can only come from
    // the newly loaded set.
    EXPECT_EQ(frame.NPSColourSelector()->GetColour(), kNoCaseColour);
    dialogs.Chosen = GetUserNPSFileName(QStringLiteral("Red set"));
    frame.NamedParameterSetComboFrame()->FilenameComboFrame1()->ChooseFileButton()->click();
    // The frame shows the bare set name, yet the dialog is handed the full file name.
    EXPECT_EQ(dialogs.Initial, GetUserNPSFileName(QStringLiteral("Red set")));
    EXPECT_TRUE(frame.Loaded());
    EXPECT_EQ(frame.NPSColourSelector()->GetColour(), kRed);

    // Picking a missing set from the list fails the load and says so.
    QSignalSpy selected(&frame, &TNamedParameterSelectionFrame::SetSelected);
    // Loads reorder the list, so the position is looked up instead of assumed.
    const int gone = frame.Combo()->findText(QStringLiteral("Gone"));
    ASSERT_GE(gone, 0);
    frame.Combo()->setCurrentIndex(gone);
    // Qt emits activated for a user's choice but not for setCurrentIndex, so the test emits it
    // itself.
    Q_EMIT frame.Combo()->activated(gone);
    // SetSelected is emitted although the load failed; Loaded tells the two outcomes apart. The
    // name still moves to the top of the history.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(frame.Loaded());
    EXPECT_EQ(history.first(), QStringLiteral("Gone"));

    frame.SetEnabled(false);
    EXPECT_FALSE(frame.NPSSaveAsButton()->isEnabled());
    EXPECT_FALSE(frame.Combo()->isEnabled());
}

} // namespace
} // namespace kvw
