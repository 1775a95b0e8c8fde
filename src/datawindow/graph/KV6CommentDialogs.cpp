/*
 * Runs the dialog for one graph comment and the commands that add, edit and offer a menu for
 * comments. A comment is addressed by its index in the data set's Comments, and the dialog edits
 * that entry in place: Fill shows it, Apply writes it back and redraws. A new comment is therefore
 * appended before the dialog opens and deleted again unless the result is OK. Times are converted
 * from data set time for display and back again when changed. The date picker and the dialog
 * remember what their controls showed, so that an untouched time or value is not rounded by
 * passing through them.
 */
#include "datawindow/graph/KV6CommentDialogs.h"

#include "datawindow/graph/GraphComments.h"
#include "datawindow/graph/KV6GraphTab.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Rounding.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/TimezoneUtilities.h"
#include "foundation/UTCDateAndTimeUtilities.h"
#include "foundation/kwmessage.h"
#include "datawindow/graph/GraphCommentValues.h"
#include "datawindow/graph/GraphGeometry.h"
#include "loggermodel/DataWindowView.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "loggermodel/MissingSample.h"
#include "settings/ProgramSettings.h"
#include "controls/SpinEdits.h"
#include "controls/ValueEntryFrames.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include <optional>

namespace kvw {

namespace {

constexpr std::int32_t kEditCommentHelp = 907887;
// The date box yields whole days, so only day 1, the picker's sign for no date, falls below this.
// The margin above 1 absorbs rounding in the conversion.
constexpr TDateTime kNotSetBelow = 1.01;

// Where the dialog stood when it was last closed since the program started.
std::optional<QPoint>& LastDialogPosition()
{
    // Empty until a dialog has been closed. done() writes through the returned reference and the
    // next dialog's constructor reads it; the size, by contrast, goes into the settings.
    static std::optional<QPoint> position;
    return position;
}

// The index counts from 0 and is not checked here, so IsComment has to come first. The reference
// points into Comments: look the entry up again after entries are added or removed.
TKV6CommentEntry& CommentOf(TKV6GraphTab& graph, int index)
{
    return graph.Window().DataSet().Comments[static_cast<std::size_t>(index)];
}

bool IsComment(TKV6GraphTab& graph, int index)
{
    return index >= 0 && index < static_cast<int>(graph.Window().DataSet().Comments.size());
}

// The dialog shows a comment's time as the graph and the Values page show the trip's times.
TDateTime ShownCommentTime(const TKV6LoggerDataSet& d, TDateTime time)
{
    return DataSetToDisplayTime(d, time);
}

// A relative time base counts days, and a trip without a usable offset shows no dates: neither
// stands in a zone. A time of a trip in real UTC times names the zone in force at it.
QString ShownCommentZone(const TKV6LoggerDataSet& d, TDateTime time)
{
    // Only these two kinds name a zone. The empty name returned for the others makes the picker
    // hide its zone label.
    const std::uint8_t kind = ClassifyUTCOffset(d.TimeZoneOffsetSamplesRead);
    return kind == kOffsetValid || kind == kOffsetLocalTime ? DataSetDisplayZoneAt(d, time) : QString();
}

}  // namespace

TfrmDateTimePicker::TfrmDateTimePicker(QWidget* parent)
    : QWidget(parent), caption_(new QLabel(QStringLiteral("Date / Time"), this)), date_(new QDateEdit(this)),
      time_(new QTimeEdit(this)), zone_(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption_);
    layout->addWidget(date_);
    layout->addWidget(time_);
    layout->addWidget(zone_);
    zone_->setObjectName(QStringLiteral("ZoneLabel"));
    zone_->setVisible(false);
    date_->setCalendarPopup(true);
    date_->setMinimumDate(DateOf(1));
    // Day 1, the lowest date the picker holds, stands for a comment without a date. A display
    // format of words alone has no date section, which the date box refuses.
    date_->setSpecialValueText(QStringLiteral("not set"));
    date_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    time_->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    connect(date_, &QDateEdit::dateChanged, this, [this] { ShowDateState(); });
}

void TfrmDateTimePicker::SetDateTime(TDateTime value)
{
    // The exact value is kept beside what the controls show. For 0.25, which lies before day 1,
    // the date box gets day 1 and the time box 06:00, while value_ stays 0.25.
    value_ = value;
    date_->setDate(DateOf(std::max(std::trunc(value), 1.0)));
    time_->setTime(TimeOf(1 + Frac(value)));
    // Read back from the controls after their clamping and rounding, so that GetDateTime does not
    // take those for a change by the user.
    shownDate_ = date_->date();
    shownTime_ = time_->time();
    ShowDateState();
}

TDateTime TfrmDateTimePicker::GetDateTime() const
{
    // With nothing changed the value comes back exactly as it was set. Otherwise date and time are
    // judged separately: from 0.25, setting the time to 12:00 gives 0 + 0.5, not 1.5, and a new
    // date keeps the old fraction of the day unrounded.
    const bool dateChanged = date_->date() != shownDate_;
    const bool timeChanged = time_->time() != shownTime_;
    if (!dateChanged && !timeChanged)
        return value_;
    const TDateTime day = dateChanged
                              ? std::trunc(QDateTimeToDateTime(QDateTime(date_->date(), QTime(0, 0), Qt::UTC)))
                              : std::trunc(value_);
    const TDateTime time =
        timeChanged ? Frac(QDateTimeToDateTime(QDateTime(DateOf(1), time_->time(), Qt::UTC))) : Frac(value_);
    return day + time;
}

void TfrmDateTimePicker::SetZoneName(const QString& zone)
{
    zone_->setText(zone);
    zone_->setVisible(!zone.isEmpty());
}

// Unlike QWidget::setEnabled, this leaves the caption and the zone label as they are.
void TfrmDateTimePicker::SetEnabled(bool enabled)
{
    date_->setEnabled(enabled);
    time_->setEnabled(enabled);
}

void TfrmDateTimePicker::ShowDateState()
{
    const bool notSet = QDateTimeToDateTime(QDateTime(date_->date(), QTime(0, 0), Qt::UTC)) < kNotSetBelow;
    date_->setStyleSheet(notSet ? QStringLiteral("color: rgb(160,160,164)") : QString());
}

// The entry at index must exist, since Fill is handed it without a check; DoAddOrEditCommentEntry
// tests that first. The dialog keeps the index and a reference to the graph tab, not the entry, so
// the tab must outlive it.
TfrmEditComment::TfrmEditComment(TKV6GraphTab& graph, bool add, int index, const QString& editor, QWidget* parent)
    : QDialog(parent), graph_(graph), index_(index), locked_(new QCheckBox(Translate(QStringLiteral("Locked")), this)),
      date_(new QCheckBox(Translate(QStringLiteral("Date")), this)),
      value_(new QCheckBox(Translate(QStringLiteral("Value")), this)), title_(new QLineEdit(this)),
      memo_(new QPlainTextEdit(this)), picker_(new TfrmDateTimePicker(this)), valueEntry_(new TfrTemperatureEntry(this)),
      humidity_(new QLabel(QStringLiteral("/ %RH"), this)), name_(new QLineEdit(this))
{
    setObjectName(QStringLiteral("Edit Comment"));
    QString caption = Translate(add ? QStringLiteral("Add New Comment") : QStringLiteral("Edit Comment"));
    if (MessageDialogOptions().Diagnostics)
        caption = SafeFormat(QStringLiteral("%s [%d]"), {caption, index});
    setWindowTitle(caption);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Name")), this), 0, 0);
    grid->addWidget(name_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(Translate(QStringLiteral("Title")), this), 1, 0);
    grid->addWidget(title_, 1, 1, 1, 3);
    grid->addWidget(memo_, 2, 0, 1, 4);
    grid->addWidget(date_, 3, 0);
    grid->addWidget(picker_, 3, 1, 1, 3);
    grid->addWidget(value_, 4, 0);
    grid->addWidget(valueEntry_, 4, 1);
    grid->addWidget(humidity_, 4, 2);
    grid->addWidget(locked_, 5, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                             QDialogButtonBox::Help,
                                         this);
    grid->addWidget(buttons, 6, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The Apply button has neither the accept nor the reject role, so it needs its own connection,
    // and the dialog stays open after it.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, [this] { Apply(); });
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (graph_.Hooks().ShowHelp)
            graph_.Hooks().ShowHelp(kEditCommentHelp);
    });
    connect(date_, &QCheckBox::toggled, this, [this] { EnableAnchors(); });
    connect(value_, &QCheckBox::toggled, this, [this] { EnableAnchors(); });
    name_->installEventFilter(this);
    title_->installEventFilter(this);
    setTabOrder(name_, title_);
    setTabOrder(title_, memo_);
    setTabOrder(memo_, buttons->button(QDialogButtonBox::Ok));
    // Tab moves on to the OK button instead of typing a tab character into the text.
    memo_->setTabChangesFocus(true);
    name_->setText(editor);
    Fill(CommentOf(graph, index));
    const PreferencesSettings& p = GlobalSettings().Preferences;
    // A width or height of zero or less counts as no stored size, and the dialog keeps its default
    // one.
    if (p.EditCommentFormWidth > 0 && p.EditCommentFormHeight > 0)
        resize(p.EditCommentFormWidth, p.EditCommentFormHeight);
    if (LastDialogPosition())
        move(*LastDialogPosition());
    memo_->setFocus();
}

void TfrmEditComment::Fill(const TKV6CommentEntry& entry)
{
    locked_->setChecked(entry.Locked);
    date_->setChecked(entry.DateTimeEnable);
    value_->setChecked(entry.ValueEnable);
    title_->setText(entry.Title);
    memo_->setPlainText(CommaTextToText(entry.Text));
    ShowDateTime(entry);
    ShowValue(entry);
    // Called outright because setChecked signals only a change of state: boxes that were unticked
    // and stay so would otherwise leave the picker and the value entry enabled.
    EnableAnchors();
}

void TfrmEditComment::ShowDateTime(const TKV6CommentEntry& entry)
{
    const TKV6LoggerDataSet& d = graph_.Window().DataSet();
    picker_->SetDateTime(ShownCommentTime(d, entry.LDSDateTimePosition));
    picker_->SetZoneName(ShownCommentZone(d, entry.LDSDateTimePosition));
}

void TfrmEditComment::ShowValue(const TKV6CommentEntry& entry)
{
    const TCommentValue value = CommentValueOf(graph_.Window().DataSet(), entry, DisplayUnitIsFahrenheit());
    valueEntry_->SetFahrenheit(value.Fahrenheit);
    // A missing value leaves the box empty instead of showing the number that stands for it. Apply
    // reads an empty box as nothing typed.
    if (IsPresentValue(entry.ValuePosition))
        valueEntry_->SetCelsiusValue(static_cast<float>(entry.ValuePosition));
    else
        valueEntry_->frRealValueEntry()->SetText(QString());
    // The entry names the unit of the channel the value was read from; a point of the scale that
    // temperature and humidity share names both.
    if (value.Unit == TCommentValueUnit::Humidity)
        valueEntry_->frRealValueEntry()->UnitsLabel()->setText(HumidityUnitText());
    humidity_->setVisible(value.Unit == TCommentValueUnit::Shared);
    // Read back after the entry has rounded the value, so that Apply compares like with like. If
    // the entry holds 21.5 for a stored 21.46, leaving it alone gives 21.5 both times and the
    // stored 21.46 is kept.
    shownCelsius_ = valueEntry_->GetCelsiusValue();
}

void TfrmEditComment::EnableAnchors()
{
    picker_->SetEnabled(date_->isChecked());
    valueEntry_->SetEnabled(value_->isChecked());
}

void TfrmEditComment::Apply()
{
    if (!IsComment(graph_, index_))
        return;
    const TKV6LoggerDataSet& d = graph_.Window().DataSet();
    TKV6CommentEntry& entry = CommentOf(graph_, index_);
    entry.Locked = locked_->isChecked();
    entry.DateTimeEnable = date_->isChecked();
    // An anchor the user left alone stays exactly where it is: the controls round it (single
    // precision, shown decimals, whole milliseconds, no day before day 1).
    const TDateTime shownTime = ShownCommentTime(d, entry.LDSDateTimePosition);
    const TDateTime pickedTime = picker_->GetDateTime();
    // An untouched picker returns the very number it was given, and shownTime repeats that
    // conversion of the stored time, so an exact comparison of doubles is enough here.
    if (pickedTime != shownTime)
        // A time typed in the hour repeated when daylight saving ends keeps the offset it was shown at.
        entry.LDSDateTimePosition = DisplayTimeToDataSetTime(d, pickedTime, entry.LDSDateTimePosition);
    // A comment without a value takes the one typed; with none typed it stays without.
    const bool typed = !valueEntry_->frRealValueEntry()->ValueSpin()->text().trimmed().isEmpty();
    // Emptying the box of a comment that has a value keeps that value. With no value stored and
    // none typed, ValueEnable stays off even if the box is ticked.
    const bool valueGiven = IsPresentValue(entry.ValuePosition) || typed;
    // Without the second test, a first value equal to what the empty box had reported as
    // shownCelsius_ would be dropped as unchanged.
    if (typed && (valueEntry_->GetCelsiusValue() != shownCelsius_ || !IsPresentValue(entry.ValuePosition)))
        entry.ValuePosition = valueEntry_->GetCelsiusValue();
    entry.ValueEnable = value_->isChecked() && valueGiven;
    entry.Title = title_->text();
    entry.Text = TextToCommaText(memo_->toPlainText());
    // What Apply wrote is the new starting point: going back to the earlier value is a change again.
    ShowDateTime(entry);
    ShowValue(entry);
    graph_.DrawGraphCommentLayers();
}

QString TfrmEditComment::EditorName() const
{
    return name_->text().trimmed();
}

bool TfrmEditComment::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the name goes on to the title, in the title on to the detail text.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            (watched == name_ ? static_cast<QWidget*>(title_) : static_cast<QWidget*>(memo_))->setFocus();
            // Returning true swallows the key, so Enter does not reach the dialog and press its
            // default button. The filter sits on the name and title boxes only, so Enter in the
            // detail text still starts a new line.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Accepting, rejecting and closing the window all end here, so position and size are kept after a
// cancel too. Apply runs only on acceptance, before the base class ends the dialog.
void TfrmEditComment::done(int result)
{
    LastDialogPosition() = pos();
    PreferencesSettings& p = GlobalSettings().Preferences;
    p.EditCommentFormWidth = width();
    p.EditCommentFormHeight = height();
    if (result == QDialog::Accepted)
        Apply();
    QDialog::done(result);
}

// Blocks until the dialog closes. editorName fills the name box and is changed only on OK; the
// callers below pass the CommentEditor setting itself, so the name entered is offered for the next
// comment. A std::exception is recorded and returned as Failed instead of reaching the caller.
int DoAddOrEditCommentEntry(TKV6GraphTab& graph, bool add, int index, QString& editorName)
{
    try {
        if (!IsComment(graph, index))
            return CommentDialogResult::Cancel;
        TfrmEditComment dialog(graph, add, index, editorName, graph.window());
        if (dialog.exec() != QDialog::Accepted)
            return CommentDialogResult::Cancel;
        editorName = dialog.EditorName();
        return CommentDialogResult::OK;
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DoAddOrEditCommentEntry"), QString::fromLocal8Bit(e.what()));
        return CommentDialogResult::Failed;
    }
}

int DoAddNewCommentEntry(TKV6GraphTab& graph)
{
    QString& editor = GlobalSettings().GraphDisplay.CommentEditor;
    TKV6LoggerDataSet& d = graph.Window().DataSet();
    // Read before the entry is appended, so that a cancelled comment can put back the state from
    // before it.
    const bool modifiedBefore = d.CommentsModified;
    const TGraphAnchor at = graph.NewCommentAnchor();
    TKV6CommentEntry entry = NewCommentEntry(at.Time, at.Value, editor, editor, NowUTC());
    // A label without a value anchor stands halfway down the graph.
    if (!at.Value)
        entry.YPosition = GraphViewOf(d).Height / 2;
    const int index = graph.AppendCommentEntry(std::move(entry));
    const int result = DoAddOrEditCommentEntry(graph, true, index, editor);
    // Any other result, a failure included, removes the entry again. OK also switches the display
    // of comments on, so that the new one is not left hidden.
    if (result == CommentDialogResult::OK) {
        d.SetModified();
        d.ShowGraphComments = true;
    } else {
        // A cancelled new comment leaves no trace, not even a changed flag.
        graph.DeleteCommentEntry(index);
        d.CommentsModified = modifiedBefore;
    }
    graph.CommentsChanged();
    return result;
}

int DoEditCommentEntry(TKV6GraphTab& graph, int index)
{
    if (!IsComment(graph, index))
        return CommentDialogResult::Cancel;
    QString& editor = GlobalSettings().GraphDisplay.CommentEditor;
    const int result = DoAddOrEditCommentEntry(graph, false, index, editor);
    if (result == CommentDialogResult::OK) {
        // Comes after the dialog, when editor holds the name just entered. The entry is looked up
        // again by its index.
        RecordCommentEditor(CommentOf(graph, index), editor, NowUTC());
        graph.Window().DataSet().SetModified();
        graph.CommentsChanged();
    }
    return result;
}

void ShowGraphCommentPopup(TKV6GraphTab& graph, int index, QPoint globalPoint)
{
    if (!IsComment(graph, index))
        return;
    QMenu menu(&graph);
    QAction* locked = menu.addAction(Translate(QStringLiteral("&Locked")));
    locked->setCheckable(true);
    locked->setChecked(CommentOf(graph, index).Locked);
    // The actions carry the index, not a reference to the entry, and run while exec below still
    // blocks, so the menu on the stack is alive. Toggling and duplicating need CommentsChanged
    // called here, whereas DoEditCommentEntry calls it itself.
    QObject::connect(locked, &QAction::triggered, &graph, [&graph, index] {
        graph.DoToggleCommentLocked(index);
        graph.CommentsChanged();
    });
    QObject::connect(menu.addAction(Translate(QStringLiteral("&Edit comment"))), &QAction::triggered, &graph,
                     [&graph, index] { DoEditCommentEntry(graph, index); });
    QObject::connect(menu.addAction(Translate(QStringLiteral("&Find Comment"))), &QAction::triggered, &graph,
                     [&graph, index] { graph.DoFindComment(index); });
    QObject::connect(menu.addAction(Translate(QStringLiteral("&Duplicate comment"))), &QAction::triggered, &graph,
                     [&graph, index] {
                         graph.DuplicateCommentEntry(index);
                         graph.CommentsChanged();
                     });
    QObject::connect(menu.addAction(Translate(QStringLiteral("Delete comment"))), &QAction::triggered, &graph,
                     [&graph, index] {
                         // The Control key is read when the item is chosen, not when the menu
                         // opens, and is passed on as a flag.
                         graph.DoDeleteComment(index, QGuiApplication::keyboardModifiers() & Qt::ControlModifier);
                     });
    QObject::connect(menu.addAction(Translate(QStringLiteral("Copy &values"))), &QAction::triggered, &graph,
                     [&graph, index] { graph.DoCopyCommentValues(index); });
    menu.exec(globalPoint);
}

void DoAddCommentToActiveChild()
{
    // This check must succeed before the result of GetActiveKV6MDIChild() is dereferenced; if it
    // fails, no comment is added.
    if (RequireActiveKV6MDIChildGraphTabOK())
        DoAddNewCommentEntry(GetActiveKV6MDIChild()->Graph());
}

void DoEditCommentsOfActiveChild()
{
    if (RequireActiveKV6MDIChildGraphTabOK())
        ShowEditCommentsDialog(GetActiveKV6MDIChild()->Graph());
}

}  // namespace kvw
