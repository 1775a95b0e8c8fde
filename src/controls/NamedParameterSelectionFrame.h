#pragma once

// Choosing a named parameter set: its combo, its colour and a "Save NPS" button. The frame keeps the
// record of the last set it loaded and whether that load succeeded.

#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QFrame>

#include <cstdint>

class QPushButton;

namespace kvw {

class TColourSelectorFrame;
class THistoryCombo;
class TNamedParameterSetComboFrame;

class TNamedParameterSelectionFrame : public QFrame
{
    Q_OBJECT
public:
    explicit TNamedParameterSelectionFrame(QWidget* parent = nullptr);

    THistoryCombo* Combo() const;
    std::int32_t GetColourCode() const;
    void SetNPSColour(std::int32_t code);
    // Shows the name in the combo.
    void SetNPSFileName(const QString& name);
    QString GetNPSFileName() const;
    void AttachHistory(QStringList* entries, std::uint16_t maximum);
    void SetEnabled(bool enabled);
    // Puts the name into the combo (forgetting the cached colours) with the first item selected.
    void SelectNPSInCombo(const QString& name);
    // Loads the user's set into the frame's record; a failure is shown to the user.
    bool RequireNPSLoadSelectedNPSOK(const QString& name);

    // The "..." button: the parameter-set load dialog, then the chosen set is loaded.
    void FilenameComboFrame1ChooseFileButtonClick();
    // A set picked from the list is loaded.
    void HistoryComboFrame1ComboSelect();
    void NPSColourSelectorButton1Click();

    TNamedParameterSet& NPS() { return FNPS; }
    const TNamedParameterSet& NPS() const { return FNPS; }
    bool Loaded() const { return FLoaded; }

    QPushButton* NPSSaveAsButton() const { return FNPSSaveAsButton; }
    TColourSelectorFrame* NPSColourSelector() const { return FNPSColourSelector; }
    TNamedParameterSetComboFrame* NamedParameterSetComboFrame() const { return FComboFrame; }

Q_SIGNALS:
    // A set picked from the list was loaded (or failed to load: see Loaded()).
    void SetSelected();

private:
    QPushButton* FNPSSaveAsButton;
    TColourSelectorFrame* FNPSColourSelector;
    TNamedParameterSetComboFrame* FComboFrame;
    TNamedParameterSet FNPS;
    bool FLoaded = false;
};

} // namespace kvw
