#pragma once

// A history combo holding a file name, with a "..." button that opens the open-file dialog in the
// shown file's folder.

#include <QFrame>
#include <QStringList>

#include <cstdint>

class QToolButton;

namespace kvw {

class THistoryCombo;
class THistoryComboFrame;

class TFilenameComboFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TFilenameComboFrame(QWidget* parent = nullptr);

    // The open dialog: title, filter ("description|patterns|..."), default extension, and whether
    // several files may be chosen.
    void SetDialogTitle(const QString& title) { FDialogTitle = title; }
    void SetFilter(const QString& filter) { FFilter = filter; }
    void SetDefaultExtension(const QString& extension) { FDefaultExtension = extension; }
    void SetMultiSelect(bool multiSelect) { FMultiSelect = multiSelect; }
    // The button runs ChooseFile itself unless switched off.
    void SetChooseOnButton(bool choose) { FChooseOnButton = choose; }
    const QString& DialogTitle() const { return FDialogTitle; }
    const QString& Filter() const { return FFilter; }
    const QString& DefaultExtension() const { return FDefaultExtension; }

    // Opens the dialog; on OK the chosen files are kept and the combo shows one file's name or the
    // comma text of several. False when the user cancelled.
    bool ChooseFile();
    // The files the dialog last gave.
    const QStringList& Files() const { return FFiles; }

    void SetText(const QString& text);
    QString GetText() const;
    THistoryCombo* Combo() const;
    void AttachHistory(QStringList* entries, std::uint16_t maximum);
    void AddToHistory(const QString& text);
    void SetEnabled(bool enabled);

    THistoryComboFrame* HistoryComboFrame1() const { return FHistoryComboFrame1; }
    QToolButton* ChooseFileButton() const { return FChooseFileButton; }

Q_SIGNALS:
    // The "..." button was clicked (after ChooseFile when the button runs it); owners that choose
    // otherwise switch the built-in chooser off and connect here.
    void ChooseFileButtonClick();

private:
    THistoryComboFrame* FHistoryComboFrame1;
    QToolButton* FChooseFileButton;
    QString FDialogTitle;
    QString FFilter;
    QString FDefaultExtension;
    bool FMultiSelect = false;
    bool FChooseOnButton = true;
    QStringList FFiles;
};

} // namespace kvw
