#pragma once

// The comment dialogs of a data window's graph: adding or editing one comment ("Edit Comment"),
// the list of all comments ("Edit Comments") and the pop-up menu of the comment under the pointer.

#include "foundation/DateTimeValue.h"

#include <QDate>
#include <QDialog>
#include <QPoint>
#include <QTime>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

namespace kvw {

class TKV6GraphTab;
class TfrTemperatureEntry;
struct TKV6CommentEntry;

// Results of the dialogs: 1 OK, 2 Cancel, 0 when the dialog failed.
namespace CommentDialogResult {
inline constexpr int Failed = 0;
inline constexpr int OK = 1;
inline constexpr int Cancel = 2;
}  // namespace CommentDialogResult

// A date picker and a time picker side by side; a date before 1.01 shows "not set".
// Reading gives back the value set, except for the part the user changed: the date picker cannot
// hold the days before day 1 of a relative time base, and the time picker keeps whole milliseconds.
class TfrmDateTimePicker : public QWidget {
public:
    explicit TfrmDateTimePicker(QWidget* parent = nullptr);
    void SetDateTime(TDateTime value);
    TDateTime GetDateTime() const;
    void SetEnabled(bool enabled);
    // The zone the date and time are in, named after the time; empty names none.
    void SetZoneName(const QString& zone);
    QDateEdit* DateEdit() const { return date_; }
    QTimeEdit* TimeEdit() const { return time_; }
    QLabel* ZoneLabel() const { return zone_; }

private:
    void ShowDateState();

    QLabel* caption_;
    QDateEdit* date_;
    QTimeEdit* time_;
    QLabel* zone_;
    TDateTime value_ = 0;
    QDate shownDate_;
    QTime shownTime_;
};

class TfrmEditComment : public QDialog {
public:
    TfrmEditComment(TKV6GraphTab& graph, bool add, int index, const QString& editor, QWidget* parent = nullptr);

    // The controls written back into the comment; its layers redrawn.
    void Apply();
    QString EditorName() const;

    QCheckBox* LockedBox() const { return locked_; }
    QCheckBox* DateBox() const { return date_; }
    QCheckBox* ValueBox() const { return value_; }
    QLineEdit* TitleEdit() const { return title_; }
    QPlainTextEdit* DetailMemo() const { return memo_; }
    TfrmDateTimePicker* DateTimePicker() const { return picker_; }
    TfrTemperatureEntry* ValueEntry() const { return valueEntry_; }
    QLineEdit* NameEdit() const { return name_; }
    // "/ %RH" after a value on the scale a temperature and humidity graph shares.
    QLabel* HumidityLabel() const { return humidity_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void Fill(const TKV6CommentEntry& entry);
    void ShowDateTime(const TKV6CommentEntry& entry);
    void ShowValue(const TKV6CommentEntry& entry);
    void EnableAnchors();

    TKV6GraphTab& graph_;
    int index_;
    QCheckBox* locked_;
    QCheckBox* date_;
    QCheckBox* value_;
    QLineEdit* title_;
    QPlainTextEdit* memo_;
    TfrmDateTimePicker* picker_;
    TfrTemperatureEntry* valueEntry_;
    float shownCelsius_ = 0;
    QLabel* humidity_;
    QLineEdit* name_;
};

int DoAddOrEditCommentEntry(TKV6GraphTab& graph, bool add, int index, QString& editorName);
// A comment at the last press on the graph, opened in the add dialog; Cancel takes it away again.
int DoAddNewCommentEntry(TKV6GraphTab& graph);
int DoEditCommentEntry(TKV6GraphTab& graph, int index);
void ShowEditCommentsDialog(TKV6GraphTab& graph);
// The main window's "Add Comment" and "Edit Comments" commands: on the active data window's graph,
// after its graph-tab guard.
void DoAddCommentToActiveChild();
void DoEditCommentsOfActiveChild();
void ShowGraphCommentPopup(TKV6GraphTab& graph, int index, QPoint globalPoint);

}  // namespace kvw
