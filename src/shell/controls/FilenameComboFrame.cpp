/*
 * Joins an editable history combo and a "..." button into one control for entering file names. The
 * text lives in the inner history frame, and the text, history and enabling calls are passed on to
 * it. A choice in the dialog updates both the shown text and the separate list FFiles; typing in
 * the box changes the text alone.
 */
#include "shell/controls/FilenameComboFrame.h"

#include "shell/controls/ControlHelpers.h"
#include "shell/controls/DialogFilters.h"
#include "shell/controls/HistoryComboFrame.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>

namespace kvw {

TFilenameComboFrame::TFilenameComboFrame(QWidget* parent)
    : QFrame(parent), FHistoryComboFrame1(new THistoryComboFrame(this)), FChooseFileButton(new QToolButton(this))
{
    FChooseFileButton->setObjectName(QStringLiteral("ChooseFileButton"));
    FChooseFileButton->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FHistoryComboFrame1, 1);
    layout->addWidget(FChooseFileButton);
    // The signal is sent after the dialog has closed, even when it was cancelled. With
    // FChooseOnButton off no dialog opens, and the click just reaches whoever is connected.
    connect(FChooseFileButton, &QToolButton::clicked, this, [this] {
        if (FChooseOnButton)
            ChooseFile();
        Q_EMIT ChooseFileButtonClick();
    });
}

bool TFilenameComboFrame::ChooseFile()
{
    const QFileInfo shown(GetText().trimmed());
    QFileDialog dialog(window(), FDialogTitle);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(FMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setNameFilters(DialogFilterToNameFilters(FFilter));
    dialog.setDefaultSuffix(FDefaultExtension);
    // The dialog opens on the file already shown, a relative name being resolved against the
    // current directory. With an empty box the dialog keeps its own starting folder.
    if (!shown.filePath().isEmpty()) {
        dialog.setDirectory(shown.absolutePath());
        dialog.selectFile(shown.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    FFiles = dialog.selectedFiles();
    // One file is shown as its plain path; several are joined into one comma text. FFiles keeps
    // the separate names.
    const QString text = FFiles.size() == 1 ? FFiles.first() : ArrayToCommaText(FFiles);
    Combo()->setEditText(text);
    return true;
}

void TFilenameComboFrame::SetText(const QString& text)
{
    FHistoryComboFrame1->SetText(text);
}

QString TFilenameComboFrame::GetText() const
{
    return FHistoryComboFrame1->GetText();
}

THistoryCombo* TFilenameComboFrame::Combo() const
{
    return FHistoryComboFrame1->Combo();
}

void TFilenameComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FHistoryComboFrame1->AttachHistory(entries, maximum);
}

void TFilenameComboFrame::AddToHistory(const QString& text)
{
    FHistoryComboFrame1->AddToHistory(text);
}

void TFilenameComboFrame::SetEnabled(bool enabled)
{
    FHistoryComboFrame1->SetEnabled(enabled);
    FChooseFileButton->setEnabled(enabled);
}

} // namespace kvw
