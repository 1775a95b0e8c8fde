#pragma once

// The options dialog: a navigation tree, the pages and OK, Apply, Cancel and Help. Every opening
// fills the pages from the settings; OK and Apply validate, copy every page back and run the side
// effects of what changed; Cancel copies nothing back.

#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"

#include <QDialog>
#include <QSet>
#include <QTimer>

#include <functional>

class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace kvw {

// What the dialog asks of the main window and the logger interface; an empty entry is skipped.
struct TOptionsDialogHooks
{
    std::function<void()> CloseLoggerInterface; // before the pages are filled
    std::function<void()> UpdateCOMPortPanel;   // after the working COM port is chosen again
    std::function<void()> ReinitialiseToolbars; // after every Apply
    std::function<void()> TranslateMainForm;    // after the language changed
};
TOptionsDialogHooks& OptionsDialogHooks();

// The settings keys ("Section/Key") an Apply changed.
using TOptionsChanges = QSet<QString>;

class Toptions_form : public QDialog, public IOptionsDialog
{
    Q_OBJECT
public:
    static constexpr int kTimerInterval = 100;

    explicit Toptions_form(QWidget* parent = nullptr);
    ~Toptions_form() override;

    // Opens the dialog modally on a page (its object name, such as "taCOMPort").
    void do_options_page(const QString& page);
    // What an opening does before the dialog shows: every page filled from the settings.
    void FormShow();

    void OKBtnClick();
    void ApplyButtonClick();
    // The validation pass: true, or false with the first failure shown and its page selected.
    bool Validate();
    // Every page copied into the settings, then the side effects; returns the keys that changed.
    TOptionsChanges ApplyOptions();

    const TOptionsPageList& Pages() const;
    TOptionsPage* ActivePage() const;
    QTreeWidget* Treeview1() const { return FTreeview1; }
    QPushButton* OKBtn() const { return FOKBtn; }
    QPushButton* ApplyButton() const { return FApplyButton; }
    QPushButton* CancelBtn() const { return FCancelBtn; }
    QPushButton* HelpButton() const { return FHelpButton; }
    const QTimer& OptionsDialogTimer() const { return FOptionsDialogTimer; }

    // IOptionsDialog
    bool UnitsFahrenheit() const override { return FUnitsFahrenheit; }
    void SetUnitsFahrenheit(bool fahrenheit) override { FUnitsFahrenheit = fahrenheit; }
    void SwitchUnits(bool toFahrenheit) override;
    bool KioskMode() const override;
    void LanguageChosen(int item) override;
    void JumpToPage(const QString& caption) override;
    TOptionsPage* Page(const QString& name) const override;
    bool ValidateAndApply() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTree();
    void BuildPages();
    void ActivatePageByCaption(const QString& caption);
    void SelectNode(const QString& caption);
    void Treeview1Change(QTreeWidgetItem* node);
    void OptionsPageControlChange();
    void ShowHelp();
    void OptionsDialogTimerTimer();

    QTreeWidget* FTreeview1;
    QStackedWidget* FOptionsPageControl;
    QPushButton* FOKBtn;
    QPushButton* FApplyButton;
    QPushButton* FCancelBtn;
    QPushButton* FHelpButton;
    QTimer FOptionsDialogTimer;
    TOptionsPageList FPages;
    QString FPageToShow = QStringLiteral("taGeneral");
    bool FUnitsFahrenheit = false;
};

// The dialog the program opens its pages in (set while one exists).
void do_options_page(const QString& page);

} // namespace kvw
