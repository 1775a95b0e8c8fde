/*
 * Wraps a history combo in a one-row folder picker and passes text, history and enabling on to it,
 * so the frame keeps no copy of the folder. The choose button runs a dialog and writes its result
 * back through SetText, which also enters it into an attached history. The explore button just
 * reads the text. Changed comes either from the combo's own signal or from a confirmed dialog.
 */
#include "controls/FolderComboFrame.h"

#include "foundation/FileUtilities.h"
#include "controls/FileChooser.h"
#include "controls/HistoryComboFrame.h"

#include <QDir>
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
    // Stretch 1 gives the spare width to the combo; the label and the buttons keep their natural
    // size.
    layout->addWidget(FHistoryComboFrame1, 1);
    layout->addWidget(FChooseFolderButton);
    layout->addWidget(FExploreFolderButton);
    connect(FChooseFolderButton, &QToolButton::clicked, this, &TFolderComboFrame::ChooseFolderButtonClick);
    connect(FExploreFolderButton, &QToolButton::clicked, this, &TFolderComboFrame::ExploreFolderButtonClick);
    connect(FHistoryComboFrame1, &THistoryComboFrame::Changed, this, &TFolderComboFrame::Changed);
}

void TFolderComboFrame::ChooseFolderButtonClick()
{
    TFileDialogRequest request;
    request.Title = QStringLiteral("Select a folder");
    request.Folder = true;
    request.InitialFolder = GetText().trimmed();
    QStringList chosen;
    // A dialog that returns false or chooses nothing leaves text and history as they were, and
    // Changed stays silent.
    if (!ChooseFiles(request, chosen) || chosen.isEmpty())
        return;
    SetText(QDir::toNativeSeparators(chosen.first()));
    // SetText raises no Changed, since the combo signals user edits and picks alone, so a chosen
    // folder has to be announced here.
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
    FHistoryComboFrame1->SetEnabled(enabled);
    FChooseFolderButton->setEnabled(enabled);
}

void TFolderComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FHistoryComboFrame1->AttachHistory(entries, maximum);
}

} // namespace kvw
