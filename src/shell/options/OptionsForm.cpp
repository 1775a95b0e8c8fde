/*
 * Runs one modal options dialog whose pages are built once and filled again from the settings at
 * every opening. The free do_options_page finds the form through a pointer set by the constructor;
 * the form then loads the pages, applies their enable rules and enters its event loop. OK and
 * Apply share ValidateAndApply, where a failed check stops the pass before any page is stored.
 * Tree nodes and pages are linked only by caption text, and activating a page also sets the help
 * context that F1 and Help use.
 */
#include "shell/options/OptionsForm.h"

#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KVWMainFormServices.h"
#include "distribution/SMTPEmailQueue.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/kwmessage.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"
#include "settings/ProgramState.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/kwinit.h"
#include "controls/ControlHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace kvw {

namespace {

constexpr int kFormTag = 1202;
constexpr int kUnableToOpenId = 728;
constexpr int kUnableToOpenHelpContext = 50560;
// The width is fixed while the height only has a minimum, so the window can be made taller but not
// wider.
constexpr int kClientWidth = 1014;
constexpr int kMinimumHeight = 631;

// The navigation tree: node text, whether it is a child of the node before, string id.
struct TNode
{
    const char* Text;
    bool Child;
    int Id;
};
// Order matters: a child goes under the nearest earlier entry that is not a child, so "Web Files"
// and "Digests" both land under "File Saving". The tree is therefore never deeper than two levels.
// Choosing a node looks its text up among the page captions.
constexpr TNode kNodes[] = {
    {"General", false, 410},         {"COM Port", false, 401},       {"File Saving", false, 0},
    {"Web Files", true, 0},          {"Digests", true, 0},           {"Date Formatting", false, 0},
    {"Export", false, 406},          {"Copy to Clipboard, Excel", true, 0},
    {"Summary", false, 402},         {"Statistics", false, 403},     {"TTV", true, 0},
    {"Refrigeration Index", true, 0}, {"Rate of Cooling", true, 0}, {"Graph", false, 405},
    {"Zoom and Presets", true, 0},   {"Values", false, 404},         {"View", false, 0},
    {"Defaults (logging)", false, 0}, {"Defaults (limits)", false, 0}, {"Comment Labels", false, 411},
    {"Print/PDF", false, 0},         {"Print Colours", true, 0},     {"Headers and Footers", true, 0},
    {"Auto Mode", false, 0},         {"Email", false, 0},            {"SMTP Email Options", true, 0},
    {"Web", false, 0},               {"Tracking", true, 0},          {"Proxy Settings", true, 0},
    {"Web Load and Save", true, 0},  {"Language", false, 409},       {"System", false, 0},
    {"Diagnostics", false, 0},
};

// Checks run in this order; the first failure stops the pass.
constexpr const char* kValidationOrder[] = {"taCOMPort", "taDefaultsLogging", "taDefaultsLimits", "taDigests"};

// Enter in these acts on the text, not as OK.
constexpr const char* kMemosTakingEnter[] = {"EmailMessageMemo", "OptionsNPSUserDataMemo"};

// The form that the free do_options_page uses, or null when there is none. It does not own the
// form: the constructor registers it and the destructor takes it back.
Toptions_form*& CurrentOptionsForm()
{
    static Toptions_form* form = nullptr;
    return form;
}

QString SnapshotKey(const SettingBinding& binding)
{
    return binding.Section + QLatin1Char('/') + binding.Key;
}

// Keeps the stored text of each setting instead of its variable, so settings of different types
// compare alike and the copy stays unchanged while ApplyOptions writes new values.
QHash<QString, QString> SettingsSnapshot()
{
    QHash<QString, QString> snapshot;
    for (const SettingBinding& binding : SettingBindings(GlobalSettings()))
        snapshot.insert(SnapshotKey(binding), SettingStoredText(binding));
    return snapshot;
}

// Calling an empty std::function throws, so hooks that the program has not set are skipped here.
void Run(const std::function<void()>& hook)
{
    if (hook)
        hook();
}

} // namespace

TOptionsDialogHooks& OptionsDialogHooks()
{
    static TOptionsDialogHooks hooks;
    return hooks;
}

Toptions_form::Toptions_form(QWidget* parent)
    : QDialog(parent), FTreeview1(new QTreeWidget(this)), FOptionsPageControl(new QStackedWidget(this)),
      FOKBtn(new QPushButton(QStringLiteral("&OK"), this)), FApplyButton(new QPushButton(QStringLiteral("&Apply"), this)),
      FCancelBtn(new QPushButton(QStringLiteral("&Cancel"), this)),
      FHelpButton(new QPushButton(QStringLiteral("&Help"), this))
{
    setObjectName(QStringLiteral("Toptions_form"));
    setWindowTitle(QStringLiteral("Kelvanorix Options"));
    SetTag(this, kFormTag);
    setFixedWidth(kClientWidth);
    setMinimumHeight(kMinimumHeight);
    FTreeview1->setObjectName(QStringLiteral("Treeview1"));
    FTreeview1->setHeaderHidden(true);
    FTreeview1->setToolTip(QStringLiteral(
        "Select the options page you wish to display.  Entries can be expanded by clicking the '+'."));
    FTreeview1->setMaximumWidth(200);
    FOptionsPageControl->setObjectName(QStringLiteral("OptionsPageControl"));
    FOKBtn->setObjectName(QStringLiteral("OKBtn"));
    FOKBtn->setDefault(true);
    FApplyButton->setObjectName(QStringLiteral("ApplyButton"));
    FCancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    FHelpButton->setObjectName(QStringLiteral("options_help_button"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {FOKBtn, FApplyButton, FCancelBtn, FHelpButton})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FTreeview1);
    layout->addWidget(FOptionsPageControl, 1);
    layout->addLayout(buttons);

    // The tree is filled before its signal is connected, so nothing done here can reach
    // Treeview1Change, which would build the pages through Pages().
    BuildTree();

    connect(FOKBtn, &QPushButton::clicked, this, &Toptions_form::OKBtnClick);
    connect(FApplyButton, &QPushButton::clicked, this, &Toptions_form::ApplyButtonClick);
    connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FHelpButton, &QPushButton::clicked, this, &Toptions_form::ShowHelp);
    connect(FTreeview1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { Treeview1Change(node); });
    connect(FOptionsPageControl, &QStackedWidget::currentChanged, this, &Toptions_form::OptionsPageControlChange);
    // The dialog sees every key first.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    // The e-mail status labels follow the sender for as long as the form exists, shown or not.
    FOptionsDialogTimer.setInterval(kTimerInterval);
    connect(&FOptionsDialogTimer, &QTimer::timeout, this, &Toptions_form::OptionsDialogTimerTimer);
    FOptionsDialogTimer.start();
    CurrentOptionsForm() = this;
}

// Page() goes through here too, so merely looking a page up by name builds them all. Code that
// must not trigger the building has to test FPages itself, as the timer handler does.
const TOptionsPageList& Toptions_form::Pages() const
{
    // Building the pages is most of the dialog's cost and most runs never open it: they are
    // built when first reached, and every opening fills them from the settings anyway.
    if (FPages.empty())
        const_cast<Toptions_form*>(this)->BuildPages();
    return FPages;
}

// Runs once, from Pages(). The constructor's event filter loop saw only the widgets that existed
// then, so the widgets created here need their own.
void Toptions_form::BuildPages()
{
    AddGeneralPages(FPages, *this, FOptionsPageControl);
    AddFilePages(FPages, *this, FOptionsPageControl);
    AddStatisticsPages(FPages, *this, FOptionsPageControl);
    AddViewPages(FPages, *this, FOptionsPageControl);
    AddDefaultsPages(FPages, *this, FOptionsPageControl);
    AddPrintingPages(FPages, *this, FOptionsPageControl);
    AddDistributionPages(FPages, *this, FOptionsPageControl);
    AddSystemPages(FPages, *this, FOptionsPageControl);
    for (TOptionsPage* page : FPages) {
        auto* area = new QScrollArea(FOptionsPageControl);
        area->setWidgetResizable(true);
        // setWidget moves the page into the area's viewport, which makes the area the page's
        // grandparent. ActivePage and ActivatePageByCaption both depend on exactly this nesting.
        area->setWidget(page);
        FOptionsPageControl->addWidget(area);
        // The dialog sees every key first.
        for (QWidget* child : area->findChildren<QWidget*>())
            child->installEventFilter(this);
        // findChildren returns descendants only, so the area itself needs a separate call.
        area->installEventFilter(this);
    }
    TranslateForm(this);
    OptionsDialogTimerTimer();
}

// A form created later may have replaced this one as the current form, and its registration must
// survive the destruction of the older one.
Toptions_form::~Toptions_form()
{
    if (CurrentOptionsForm() == this)
        CurrentOptionsForm() = nullptr;
}

// Only entries that are not children become the parent for what follows; a child leaves it
// unchanged, so consecutive children are siblings.
void Toptions_form::BuildTree()
{
    QTreeWidgetItem* parent = nullptr;
    for (const TNode& node : kNodes) {
        const QString text = TranslateText(QString::fromUtf8(node.Text), node.Id);
        auto* item = node.Child && parent != nullptr ? new QTreeWidgetItem(parent, {text})
                                                     : new QTreeWidgetItem(FTreeview1, {text});
        if (!node.Child)
            parent = item;
    }
}

// Blocks until the dialog closes. FormShow is inside the try block as well, so a standard
// exception thrown while the pages are being filled is recorded and reported, and the dialog does
// not open.
void Toptions_form::do_options_page(const QString& page)
{
    FPageToShow = page;
    try {
        FormShow();
        exec();
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("do_options_page"), QString::fromLocal8Bit(e.what()));
        ShowErrorDialog(TranslateText(QStringLiteral("Unable to open options form"), kUnableToOpenId),
                        kUnableToOpenHelpContext);
    }
}

// The order matters. All pages are first enabled or greyed as a whole, then loaded, and only then
// do the enable rules run, because they depend on the loaded values.
void Toptions_form::FormShow()
{
    const bool kiosk = KioskMode();
    for (TOptionsPage* page : Pages())
        SetControlEnabledGreyed(page, !kiosk);
    FTreeview1->expandAll();
    FTreeview1->scrollToTop();
    TranslateForm(this);
    Run(OptionsDialogHooks().CloseLoggerInterface);
    // Must be set before the pages load: their binders ask the dialog for the unit when they
    // convert stored Celsius values for display.
    FUnitsFahrenheit = GlobalSettings().GeneralOptions.Units == 1;
    const TSettingTargets targets(GlobalSettings());
    for (TOptionsPage* page : Pages())
        page->Load(targets);
    for (TOptionsPage* page : Pages()) {
        // In kiosk mode the rules could enable controls that were just greyed, so they run only on
        // pages that ask for it.
        if (!kiosk || page->EnableRulesInKioskMode())
            page->UpdateEnables();
    }
    // A name that matches no page leaves the page and node of the previous opening selected.
    if (TOptionsPage* page = Page(FPageToShow)) {
        ActivatePageByCaption(page->Caption());
        SelectNode(page->Caption());
    }
    raise();
}

// Null while the stack is still empty, that is, before the pages are built. It reads the stack
// directly and so does not build them.
TOptionsPage* Toptions_form::ActivePage() const
{
    auto* area = qobject_cast<QScrollArea*>(FOptionsPageControl->currentWidget());
    return area != nullptr ? qobject_cast<TOptionsPage*>(area->widget()) : nullptr;
}

TOptionsPage* Toptions_form::Page(const QString& name) const
{
    for (TOptionsPage* page : Pages()) {
        if (page->objectName() == name)
            return page;
    }
    return nullptr;
}

// Falls back to the taGeneral page when no caption matches. Blanks around either text are ignored,
// and if two pages had the same caption the later one would win.
void Toptions_form::ActivatePageByCaption(const QString& caption)
{
    TOptionsPage* found = Page(QStringLiteral("taGeneral"));
    for (TOptionsPage* page : Pages()) {
        if (page->Caption().trimmed() == caption.trimmed())
            found = page;
    }
    if (found != nullptr)
        FOptionsPageControl->setCurrentWidget(found->parentWidget()->parentWidget());
    // Called directly because the stack sends no signal when the page found is already the current
    // one.
    OptionsPageControlChange();
}

// The search includes child nodes. With no match the selection stays as it was; otherwise a change
// of node comes back through Treeview1Change and activates the page by the node's text.
void Toptions_form::SelectNode(const QString& caption)
{
    const QList<QTreeWidgetItem*> nodes =
        FTreeview1->findItems(caption.trimmed(), Qt::MatchExactly | Qt::MatchRecursive);
    if (!nodes.isEmpty())
        FTreeview1->setCurrentItem(nodes.first());
}

// Activates the page itself before selecting the node, because selecting a node that is already
// current sends no signal and would leave the page unchanged.
void Toptions_form::JumpToPage(const QString& caption)
{
    ActivatePageByCaption(caption);
    SelectNode(caption);
}

void Toptions_form::Treeview1Change(QTreeWidgetItem* node)
{
    if (node != nullptr)
        ActivatePageByCaption(node->text(0));
}

// Copies the active page's help context to the dialog, the Help button and the tree, or 0 when
// there is no page. ShowHelp reads it back from the dialog.
void Toptions_form::OptionsPageControlChange()
{
    const int context = ActivePage() != nullptr ? ActivePage()->HelpContext() : 0;
    setProperty("helpContext", context);
    FHelpButton->setProperty("helpContext", context);
    FTreeview1->setProperty("helpContext", context);
}

void Toptions_form::ShowHelp()
{
    OptionsPageControlChange();
    HtmlHelpShowContext(property("helpContext").toInt());
}

bool Toptions_form::KioskMode() const
{
    return kvw::KioskMode();
}

// The flag changes last, so UnitsFahrenheit() still gives the old unit while the pages convert
// their shown values.
void Toptions_form::SwitchUnits(bool toFahrenheit)
{
    for (TOptionsPage* page : Pages())
        page->SwitchUnits(toFahrenheit);
    FUnitsFahrenheit = toFahrenheit;
}

// The choice takes effect at once, without waiting for OK or Apply, but only while the language
// page is active; otherwise the form is just translated again. Items above 8 select language 1, so
// item 8 gives 8 and item 9 gives 1.
void Toptions_form::LanguageChosen(int item)
{
    if (ActivePage() == Page(QStringLiteral("taLanguage"))) {
        const int language = item > 8 ? 1 : item;
        GlobalSettings().GeneralOptions.Language = language;
        LanguageOptions().Language = language;
        InitialiseLanguage(ProgramLanguageHooks(OptionsDialogHooks().TranslateMainForm));
    }
    TranslateForm(this);
}

// Shows one error at a time: if taDefaultsLimits and taDigests both fail, only the first error of
// the limits page appears. Pages not listed in kValidationOrder are not asked.
bool Toptions_form::Validate()
{
    for (const char* name : kValidationOrder) {
        TOptionsPage* page = Page(QString::fromLatin1(name));
        const QList<TOptionsError> errors = page != nullptr ? page->Validate() : QList<TOptionsError>{};
        if (errors.isEmpty())
            continue;
        // The page cannot be null here, because a missing page yields an empty list and was
        // skipped above.
        JumpToPage(page->Caption());
        ShowErrorDialog(errors.first().Text, errors.first().HelpContext);
        return false;
    }
    return true;
}

// The first snapshot has to precede the storing, and the second follows the cut of the recent
// files so that keys changed by the cut are reported too. The result only informs the caller; the
// steps after it run whether or not anything changed.
TOptionsChanges Toptions_form::ApplyOptions()
{
    const QHash<QString, QString> before = SettingsSnapshot();
    const TSettingTargets targets(GlobalSettings());
    for (TOptionsPage* page : Pages())
        page->Store(targets);
    CutRecentFilesToKeep(GlobalSettings());
    TOptionsChanges changes;
    const QHash<QString, QString> after = SettingsSnapshot();
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changes.insert(it.key());
    }
    // Open windows, files opened next and reports show dates in the zone chosen from now on.
    ApplyTimeZoneChoicesToFoundation(GlobalSettings().GeneralOptions);
    // Every time, not only on a change seen here: fonts, the language and the USB reader's port
    // change outside the settings the pages store, and a reader may have been plugged in since.
    RecalculateAllKV6MDIChildStatistics();
    RefreshAllKV6MDIChildren();
    ChooseWorkingCOMPort(GlobalSettings(), GlobalProgramState());
    Run(OptionsDialogHooks().UpdateCOMPortPanel);
    Run(OptionsDialogHooks().ReinitialiseToolbars);
    return changes;
}

// On false nothing has been stored and the failing page is in front.
bool Toptions_form::ValidateAndApply()
{
    if (!Validate())
        return false;
    ApplyOptions();
    return true;
}

// A failed check keeps the dialog open so that the value can be corrected.
void Toptions_form::OKBtnClick()
{
    if (ValidateAndApply())
        accept();
}

void Toptions_form::ApplyButtonClick()
{
    ValidateAndApply();
}

// Returning true consumes the key before the focused control sees it, so F1, Escape and Enter act
// on the dialog from any page. Keys are left alone while the form is hidden.
bool Toptions_form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1) {
        ShowHelp();
        return true;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        for (const char* memo : kMemosTakingEnter) {
            // The key may arrive at a widget inside the memo instead of the memo itself, so the
            // name of the direct parent counts as well.
            if (watched->objectName() == QLatin1String(memo) ||
                (watched->parent() != nullptr && watched->parent()->objectName() == QLatin1String(memo)))
                return QDialog::eventFilter(watched, event);
        }
        OKBtnClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Toptions_form::OptionsDialogTimerTimer()
{
    // Tests FPages instead of calling Pages(), since the timer runs from construction and its
    // first tick would otherwise build every page.
    if (FPages.empty())
        return; // nothing shows the labels yet
    TOptionsPage* smtp = Page(QStringLiteral("taEmailSMTP"));
    if (smtp == nullptr)
        return;
    // Pairs hold references, so each tick reads the current texts. A label that the page does not
    // have is skipped.
    const std::pair<const char*, TThreadSafeText&> labels[] = {
        {"EmailJobNameLabel", SMTPJobStatus()},
        {"EmailJobStatusLabel", SMTPJobStateStatus()},
        {"EmailJobThreadStatusLabel", SMTPThreadProgressStatus()},
        {"EmailJobSMTPStatusLabel", SMTPProtocolStatus()},
    };
    for (const auto& [name, text] : labels) {
        if (auto* label = smtp->Get<QLabel>(name))
            label->setText(text.Get());
    }
}

// Does nothing when no form exists; it never creates one.
void do_options_page(const QString& page)
{
    if (Toptions_form* form = CurrentOptionsForm())
        form->do_options_page(page);
}

} // namespace kvw
