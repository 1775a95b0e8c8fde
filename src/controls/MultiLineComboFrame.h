#pragma once

// A history combo holding a comma-separated list (e-mail addresses, say), with a "..." button that
// edits the list one entry per line.

#include <QDialog>
#include <QFrame>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kvw {

class THistoryComboFrame;

// The list as editor lines (every "," a line break) and back (every line break a ",", without
// trailing commas).
QString CommaListToLines(const QString& list);
QString LinesToCommaList(const QString& lines);

class TMultiLineComboEditorForm : public QDialog
{
    Q_OBJECT
public:
    explicit TMultiLineComboEditorForm(QWidget* owner);

    QPlainTextEdit* MultiLineMemo() const { return FMultiLineMemo; }
    QPushButton* OKButton() const { return FOKButton; }
    QPushButton* CancelButton() const { return FCancelButton; }

private:
    QPlainTextEdit* FMultiLineMemo;
    QPushButton* FOKButton;
    QPushButton* FCancelButton;
};

class TMultiLineComboFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TMultiLineComboFrame(QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString GetText() const;
    void AttachHistory(QStringList* entries, std::uint16_t maximum);
    void SetEnabled(bool enabled);
    // Opens the list editor; OK takes its lines as the new list.
    void EditLinesButtonClick();

    THistoryComboFrame* HistoryComboFrame1() const { return FHistoryComboFrame1; }
    QToolButton* EditLinesButton() const { return FEditLinesButton; }

private:
    THistoryComboFrame* FHistoryComboFrame1;
    QToolButton* FEditLinesButton;
};

} // namespace kvw
