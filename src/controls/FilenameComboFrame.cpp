/*
 * Joins an editable history combo with a button that fills it from the file chooser. The text
 * lives in the combo, and the text and history calls are passed straight to it. FFiles is
 * separate: only a confirmed dialog changes it, so after typing or SetText it still holds the last
 * dialog's files.
 */
#include "controls/FilenameComboFrame.h"

#include "controls/ControlHelpers.h"
#include "controls/FileChooser.h"
#include "controls/HistoryComboFrame.h"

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
    // The signal follows in every case, also after a cancelled dialog, so a receiver cannot take
    // it as proof that a file was chosen.
    connect(FChooseFileButton, &QToolButton::clicked, this, [this] {
        if (FChooseOnButton)
            ChooseFile();
        Q_EMIT ChooseFileButtonClick();
    });
}

bool TFilenameComboFrame::ChooseFile()
{
    const QString shown = GetText().trimmed();
    TFileDialogRequest request;
    request.Title = FDialogTitle;
    request.Filter = FFilter;
    request.DefaultExtension = FDefaultExtension;
    request.MultiSelect = FMultiSelect;
    // With nothing shown, folder and name stay empty and the chooser decides where to start. A
    // relative name is resolved against the current directory.
    if (!shown.isEmpty()) {
        request.InitialFolder = QFileInfo(shown).absolutePath();
        request.FileName = QFileInfo(shown).fileName();
    }
    QStringList chosen;
    // Returning here keeps both the earlier files and the shown text.
    if (!ChooseFiles(request, chosen) || chosen.isEmpty())
        return false;
    FFiles = chosen;
    // A single name is shown as it is, without the quoting that comma text may add; several become
    // one comma text.
    Combo()->setEditText(FFiles.size() == 1 ? FFiles.first() : ArrayToCommaText(FFiles));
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
    // Both parts are set one by one; the frame itself stays enabled.
    FHistoryComboFrame1->SetEnabled(enabled);
    FChooseFileButton->setEnabled(enabled);
}

} // namespace kvw
