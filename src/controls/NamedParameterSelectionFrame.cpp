/*
 * Joins a parameter-set combo, a colour selector and a save button around one loaded record. The
 * file dialog and a pick from the list both end in RequireNPSLoadSelectedNPSOK, which brings
 * record, colour and combo into line once a load succeeds. FLoaded keeps the result of the latest
 * attempt made through either of them. Clicks on the save button are left to whoever fetches it
 * through its accessor.
 */
#include "controls/NamedParameterSelectionFrame.h"

#include "controls/ColourSelectorFrame.h"
#include "controls/FilenameComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "controls/NamedParameterSetComboFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kvw {

TNamedParameterSelectionFrame::TNamedParameterSelectionFrame(QWidget* parent)
    : QFrame(parent), FNPSSaveAsButton(new QPushButton(QStringLiteral("Save NPS"), this)),
      FNPSColourSelector(new TColourSelectorFrame(this)), FComboFrame(new TNamedParameterSetComboFrame(this))
{
    FNPSSaveAsButton->setObjectName(QStringLiteral("NPSSaveAsButton"));
    FNPSSaveAsButton->setToolTip(QStringLiteral("Save the current Parameter Set under an new name"));
    FNPSColourSelector->setObjectName(QStringLiteral("NPSColourSelector"));
    FNPSColourSelector->Label()->setText(QStringLiteral("Color"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FComboFrame, 1);
    layout->addWidget(FNPSColourSelector);
    layout->addWidget(FNPSSaveAsButton);
    TFilenameComboFrame* files = FComboFrame->FilenameComboFrame1();
    // This frame answers the "..." click with the parameter-set dialog, so the file combo must not
    // open a dialog of its own.
    files->SetChooseOnButton(false);
    connect(files, &TFilenameComboFrame::ChooseFileButtonClick, this,
            &TNamedParameterSelectionFrame::FilenameComboFrame1ChooseFileButtonClick);
    // Selected is emitted after the picked item has entered the history, so the handler can take
    // the name from the combo's text.
    connect(files->HistoryComboFrame1(), &THistoryComboFrame::Selected, this,
            &TNamedParameterSelectionFrame::HistoryComboFrame1ComboSelect);
}

THistoryCombo* TNamedParameterSelectionFrame::Combo() const
{
    return FComboFrame->Combo();
}

// Reads the selector and not the record, so the two can differ when the selector's colour changes
// without SetNPSColour.
std::int32_t TNamedParameterSelectionFrame::GetColourCode() const
{
    return ColourToNPSColour(FNPSColourSelector->GetColour());
}

void TNamedParameterSelectionFrame::SetNPSColour(std::int32_t code)
{
    FNPS.Colour = code;
    FNPSColourSelector->SetColour(NPSColourToColour(code));
}

void TNamedParameterSelectionFrame::SetNPSFileName(const QString& name)
{
    FComboFrame->SetTextAndClear(name);
}

QString TNamedParameterSelectionFrame::GetNPSFileName() const
{
    return FComboFrame->GetText();
}

void TNamedParameterSelectionFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FComboFrame->AttachHistory(entries, maximum);
}

void TNamedParameterSelectionFrame::SetEnabled(bool enabled)
{
    // This is QWidget's own setEnabled, which reaches the child widgets too, the save button
    // included.
    setEnabled(enabled);
}

void TNamedParameterSelectionFrame::SelectNPSInCombo(const QString& name)
{
    FComboFrame->SetTextAndClear(name);
    // Without a history the combo may have no items; the name then simply stays in the edit.
    if (Combo()->count() > 0)
        Combo()->setCurrentIndex(0);
}

// Leaves FLoaded alone: the two handlers below store the result, and a direct caller has to use
// the return value.
bool TNamedParameterSelectionFrame::RequireNPSLoadSelectedNPSOK(const QString& name)
{
    // A failed load leaves the record as it was.
    TNamedParameterSet loaded = FNPS;
    if (!RequireNPSLoadOK(QStringLiteral("RequireNPSLoadSelectedNPSOK"), name, loaded))
        return false;
    FNPS = loaded;
    FNPSColourSelector->SetColour(NPSColourToColour(FNPS.Colour));
    SelectNPSInCombo(name);
    return true;
}

void TNamedParameterSelectionFrame::FilenameComboFrame1ChooseFileButtonClick()
{
    QString chosen;
    // Leaving the dialog without a choice keeps FLoaded as it was, so it still tells of the
    // earlier load.
    if (!DoLoadNPSFileDialog(GetNPSFileName().trimmed(), chosen))
        return;
    FLoaded = RequireNPSLoadSelectedNPSOK(chosen);
}

void TNamedParameterSelectionFrame::HistoryComboFrame1ComboSelect()
{
    // With no current item nothing is loaded and FLoaded keeps its old value, yet SetSelected is
    // still emitted; receivers have to ask Loaded() for the outcome.
    if (Combo()->currentIndex() >= 0)
        FLoaded = RequireNPSLoadSelectedNPSOK(GetNPSFileName());
    Combo()->update();
    Q_EMIT SetSelected();
}

void TNamedParameterSelectionFrame::NPSColourSelectorButton1Click()
{
    FNPSColourSelector->Button1Click();
}

} // namespace kvw
