#pragma once

// A combo box whose drop-down list is a most-recent history kept in the settings. The history is
// attached by the owner and not owned; the shown text enters it when the user leaves the combo,
// picks an item or presses Enter, and whenever the program sets the text.

#include <QComboBox>
#include <QFrame>

#include <cstdint>

namespace kvw {

// Most-recent lists keep at most this many entries unless their setting says otherwise.
inline constexpr std::uint16_t kHistoryMaximum = 20;

// The editable combo of the frame; it announces its drop-down before the list opens.
class THistoryCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit THistoryCombo(QWidget* parent);
    void showPopup() override;

Q_SIGNALS:
    void DropDown();
};

class THistoryComboFrame : public QFrame
{
    Q_OBJECT
public:
    explicit THistoryComboFrame(QWidget* parent = nullptr);

    // Shows the text and enters it into the history.
    void SetText(const QString& text);
    // Shows the text and leaves the history as it is (a dialog filling its controls).
    void ShowText(const QString& text);
    QString GetText() const;
    // The list the history keeps (a setting), newest first; null detaches it.
    void AttachHistory(QStringList* entries, std::uint16_t maximum = kHistoryMaximum);
    void AddToHistory(const QString& text);
    // The combo's items become the history's entries, the first selected; only with entries.
    void RefreshList();
    void SetEnabled(bool enabled);

    THistoryCombo* Combo() const { return FCombo; }

Q_SIGNALS:
    // Enter was pressed in the combo (after the text entered the history).
    void EnterPressed();
    // The user typed, or picked an item.
    void Changed();
    // An item was picked from the list (after it entered the history).
    void Selected();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboSelect(int index);

    THistoryCombo* FCombo;
    QStringList* FHistory = nullptr;
    std::uint16_t FMaximum = kHistoryMaximum;
};

} // namespace kvw
