/*
 * Offers a folder name to edit, with a label, a history combo and two buttons: one picks a folder
 * in a dialog, the other opens the shown one. The inner history frame holds the text, so reading,
 * setting and history calls go through it. Its change signal is passed on as this frame's own, so
 * an owner needs to connect to the outer frame alone.
 */
#include "shell/controls/FolderComboFrame.h"

#include "foundation/FileUtilities.h"
#include "shell/controls/HistoryComboFrame.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kvw {

namespace {

QToolButton* EllipsisButton(QWidget* parent, const QString& name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Click to choose folder"));
    return button;
}

} // namespace

TFolderComboFrame::TFolderComboFrame(QWidget* parent)
    : QFrame(parent), FLabel(new QLabel(this)), FHistoryComboFrame1(new THistoryComboFrame(this)),
      FChooseFolderButton(EllipsisButton(this, QStringLiteral("ChooseFolderButton"))),
      FExploreFolderButton(EllipsisButton(this, QStringLiteral("ExploreFolderButton")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(FLabel);
    layout->addWidget(FHistoryComboFrame1, 1);
    layout->addWidget(FChooseFolderButton);
    layout->addWidget(FExploreFolderButton);
    connect(FChooseFolderButton, &QToolButton::clicked, this, &TFolderComboFrame::ChooseFolderButtonClick);
    connect(FExploreFolderButton, &QToolButton::clicked, this, &TFolderComboFrame::ExploreFolderButtonClick);
    // Connecting signal to signal passes on edits made in the combo without a slot in between.
    connect(FHistoryComboFrame1, &THistoryComboFrame::Changed, this, &TFolderComboFrame::Changed);
}

void TFolderComboFrame::ChooseFolderButtonClick()
{
    // The shown folder, trimmed, is where the dialog starts. Cancelling leaves the text as it was
    // and sends no signal from here.
    QFileDialog dialog(this, QStringLiteral("Select a folder"), GetText().trimmed());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Qt returns paths with forward slashes; on Windows "C:/Data" is shown as "C:\Data". The text
    // is set before Changed is sent, so that a listener calling GetText reads the new folder.
    SetText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    Q_EMIT Changed();
}

void TFolderComboFrame::ExploreFolderButtonClick()
{
    ExploreFolder(IncludeTrailingSlash(GetText().trimmed()));
}

void TFolderComboFrame::SetText(const QString& text)
{
    FHistoryComboFrame1->SetText(text);
}

QString TFolderComboFrame::GetText() const
{
    return FHistoryComboFrame1->GetText();
}

void TFolderComboFrame::SetEnabled(bool enabled)
{
    // The explore button is left as it is, so a folder that may not be changed can still be
    // opened.
    FHistoryComboFrame1->SetEnabled(enabled);
    FChooseFolderButton->setEnabled(enabled);
}

void TFolderComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FHistoryComboFrame1->AttachHistory(entries, maximum);
}

} // namespace kvw
