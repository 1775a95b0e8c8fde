#pragma once

// A labelled history combo holding a folder, with a button that opens the folder browser and one that
// opens the folder in the desktop's file manager.

#include <QFrame>

#include <cstdint>

class QLabel;
class QToolButton;

namespace kvw {

class THistoryComboFrame;

class TFolderComboFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TFolderComboFrame(QWidget* parent = nullptr);

    // The browser starts at the shown folder; a confirmed folder becomes the text (and enters the
    // history), and Changed fires even when it is the folder already shown.
    void ChooseFolderButtonClick();
    void ExploreFolderButtonClick();
    void SetText(const QString& text);
    QString GetText() const;
    // Greys the combo and the choose button; the explore button stays usable.
    void SetEnabled(bool enabled);
    void AttachHistory(QStringList* entries, std::uint16_t maximum);

    QLabel* Label() const { return FLabel; }
    THistoryComboFrame* HistoryComboFrame1() const { return FHistoryComboFrame1; }
    QToolButton* ChooseFolderButton() const { return FChooseFolderButton; }
    QToolButton* ExploreFolderButton() const { return FExploreFolderButton; }

Q_SIGNALS:
    // The user typed, picked an item or chose a folder.
    void Changed();

private:
    QLabel* FLabel;
    THistoryComboFrame* FHistoryComboFrame1;
    QToolButton* FChooseFolderButton;
    QToolButton* FExploreFolderButton;
};

} // namespace kvw
