/*
 * Wires the main window to the logger interface, the data windows, the worker threads and the
 * information pane, largely by storing callbacks. SetUpMainWindow installs the program-wide hooks
 * and the steps of the close, MainWindowInitialisationHooks gives the initialisation its functions
 * on the window, and TearDownMainWindow takes back the hooks that would outlast it. Many callbacks
 * hold a reference to the form, so they must not run once it is gone. The event log and e-mail
 * queue displays are made when their pages first show, so code that needs them looks them up each
 * time and accepts null.
 */
#include "shell/KVWMainWindowSetUp.h"

#include "automode/KV6AutoModeSequence.h"
#include "datawindow/KV6DataWindowDialogs.h"
#include "datawindow/KV6DataWindowHost.h"
#include "datawindow/KV6DataWindowSession.h"
#include "datawindow/KV6FileDialogs.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/KV6MDIChildManagement.h"
#include "datawindow/KV6ViewCommands.h"
#include "datawindow/KV6OpenDataFiles.h"
#include "distribution/DistributionThreads.h"
#include "distribution/QueuedSMTPEmailJobsDisplayFrame.h"
#include "distribution/SMTPEmailQueue.h"
#include "distribution/WebQueues.h"
#include "foundation/KVWEventLog.h"
#include "foundation/KVWStartupLog.h"
#include "foundation/SuccessNotices.h"
#include "foundation/ProgramFolders.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "foundation/ui/QtUserInterfacePresenter.h"
#include "foundation/ui/WhenFirstShown.h"
#include "loggercomms/KV6KeptActivations.h"
#include "loggercomms/facade/KV6LoggerInterface.h"
#include "loggerops/KV6LoggerOperations.h"
#include "shell/ApplicationForms.h"
#include "shell/EventLogFileDisplay.h"
#include "shell/HtmlHelp.h"
#include "shell/KVWDebugPage.h"
#include "shell/KVWApplicationEvents.h"
#include "shell/KVWGlobalDeclarations.h"
#include "shell/KVWInfoPane.h"
#include "shell/KVWProgramExit.h"
#include "shell/ShellHelpers.h"
#include "shell/commands/CommandBinders.h"

#include <QMdiArea>
#include <QTimer>

#include <functional>
#include <utility>

namespace kvw {

namespace {

constexpr int kGraphTab = 1;

// Null until the event log page has first been shown, which may never happen in a run, so callers
// must test the result.
TEventLogFileDisplay* EventLogDisplay(const TKVMainForm& mainForm)
{
    return mainForm.InfoPane().Page(TKVWInfoPane::EventLogPage)->findChild<TEventLogFileDisplay*>();
}

TQueuedSMTPEmailJobsDisplayFrame* EmailQueueDisplay(const TKVMainForm& mainForm)
{
    return mainForm.InfoPane().Page(TKVWInfoPane::EmailQueuePage)->findChild<TQueuedSMTPEmailJobsDisplayFrame*>();
}

// The columns of the event log and the e-mail queue as the settings keep them.
void ApplyEventLogLayout(TEventLogFileDisplay& display)
{
    const InfoSettings& info = GlobalSettings().Info;
    display.SetEventColWidths(info.EventLogColWidths);
    display.SetDetailColWidths(info.EventDetailColWidths);
    // Zero or less means that no height is kept, and the display stays at its own.
    if (info.EventLogSplitter > 0)
        display.SetDetailHeight(info.EventLogSplitter);
}

void ApplyEmailQueueLayout(TQueuedSMTPEmailJobsDisplayFrame& queue)
{
    queue.SetGridColumnWidths(GlobalSettings().General.EmailQueueColWidths);
}

// Makes a display of the information pane once, when its page first shows: translated then, as the
// main window's translation ran before it, and laid out as the settings keep it.
template <typename TDisplay>
void MakeWhenPageFirstShown(QWidget& page, std::function<TDisplay*(QWidget&)> make,
                            std::function<void(TDisplay&)> layOut)
{
    // The two functions are moved into the callback because it runs long after this call has
    // returned. The page is held by reference and must still exist then, which it does when its
    // own showing triggers the call.
    CallWhenFirstShown(page, [&page, make = std::move(make), layOut = std::move(layOut)] {
        // A display that is already there, made by whatever route, is left alone, so the page
        // cannot end up with two.
        if (page.findChild<TDisplay*>())
            return;
        TDisplay* display = make(page);
        TranslateForm(display);
        layOut(*display);
    });
}

// The information pane's sizes and the columns of its displays made so far; a display made later
// takes its columns when made.
void ApplyInformationPaneLayout(TKVMainForm& mainForm)
{
    const InfoSettings& info = GlobalSettings().Info;
    if (TQueuedSMTPEmailJobsDisplayFrame* queue = EmailQueueDisplay(mainForm))
        ApplyEmailQueueLayout(*queue);
    if (TEventLogFileDisplay* display = EventLogDisplay(mainForm))
        ApplyEventLogLayout(*display);
    // A width of zero or less means none is kept, so the pane's present width stands.
    if (info.PanelWidth > 0)
        mainForm.SetInfoPaneWidth(info.PanelWidth);
}

void InstallWorkerThreadProbes()
{
    // The entries are matched by position: the e-mail, web-save and web-transaction threads'
    // running states, then the number of e-mail jobs. Two of the first three exchanged would still
    // compile.
    SetWorkerThreadProbes({SMTPEmailThreadRunning, WebSaveThreadRunning, WebTransactionThreadRunning,
                           [] { return SMTPEmailJobQueue().Count(); }});
}

// The automatic mode programs a logger with a whole set, leaving its pass phrase and its
// designated use as they are.
void InstallAutoModeParameterWriting()
{
    AutoModeSteps().writeParameters = [](TKV6LoggerInterface& facade, std::uint32_t serialNumber,
                                         const TNamedParameterSet& set, QString& errorText) {
        // The write runs only when the set was applied. The result code is read after either path,
        // so a set that was refused is reported just like a failed write.
        if (facade.ApplyNamedParameterSet(set))
            facade.WriteLoggerParameters(serialNumber, facade.GetDesignatedUseMode(), QString(), QString());
        const TKV6InterfaceResult result = facade.LastResultCode();
        // The error text is set for a failure alone. When the interface has no text of its own,
        // the text of its error code stands in, so the caller has something to show.
        if (result != KV6Result::OK)
            errorText = facade.GetLastErrorText().isEmpty() ? facade.GetLastErrorCodeText() : facade.GetLastErrorText();
        return result;
    };
}

// "%Error%" and "%ExtError%" in file names and e-mail texts: the logger's last error.
void InstallLoggerErrorTexts()
{
    TProgramServiceHooks& hooks = ProgramServiceHooks();
    hooks.LoggerInterfaceLastErrorCodeText = [] {
        // The interface is fetched at each call instead of being captured. Once TearDownMainWindow
        // has set it to null, the answer is an empty text and not a call through a dangling
        // pointer.
        const TKV6LoggerInterface* facade = LoggerOperationsInterface();
        return facade ? facade->GetLastErrorCodeText() : QString();
    };
    hooks.LoggerInterfaceLastErrorText = [] {
        const TKV6LoggerInterface* facade = LoggerOperationsInterface();
        return facade ? facade->GetLastErrorText() : QString();
    };
}

// The files that keep the loggers' activations between runs: a damaged one is put aside and one
// that is no file is passed over, both said in the start-up log; a change not written is an error
// in the event log.
void KeepLoggerActivations()
{
    // Set before the loop reads the first file, so that damage found there already reaches the
    // start-up log.
    SetKeptActivationsNotices({.damaged = [](const QString& text) { LogStartupAlert(text); },
                               .saveFailed = [](const QString& text) { EventLogError(text); }});
    for (const QString& fileName :
         {GetJovActivationsFileName(), GetOrvoActivationsFileName(), GetPavoActivationsFileName()}) {
        const TKeptActivationsReading reading = ReadKeptActivationsFile(fileName);
        // Two states need something done here: a damaged file goes through LoadKeptActivations,
        // while a refused one is just logged with its problem. For other states this loop does
        // nothing.
        if (reading.state == TKeptActivationsState::Damaged)
            LoadKeptActivations(fileName);
        else if (reading.state == TKeptActivationsState::Refused)
            LogStartupAlert(QStringLiteral("The logger activations file %1 is not read: %2. The loggers it would "
                                           "keep are dated afresh, and their activations are written as a new file "
                                           "at its name where that can be done.")
                                .arg(fileName, reading.problem));
    }
}

}  // namespace

// Needs forms.MainForm to be set. With a null presenter the help, information and success hooks
// are skipped and the rest is wired all the same. Callbacks stored here keep references to both
// the main form and the forms structure, so the structure itself must also outlive this call.
void SetUpMainWindow(TApplicationForms& forms, TQtUserInterfacePresenter* presenter)
{
    TKVMainForm& mainForm = *forms.MainForm;
    if (presenter) {
        presenter->SetMainWindow(&mainForm);
        presenter->SetHelpHandler([](int32_t helpContext) { RequestHelpContext(helpContext); });
        presenter->SetInformationPanel([&mainForm](const QString& text) { mainForm.ShowTimedInformation(text); });
        // This handler is program-wide and refers to the form. TearDownMainWindow clears it, but
        // only when it is given a presenter, so both calls need the same one.
        SuccessNoticeHandler() = [&mainForm](const QString& text) { mainForm.ShowTimedSuccess(text); };
    }
    TKV6DataWindowHost& host = DataWindowHost();
    host.MDIArea = mainForm.MDIArea();
    // Asked afresh at each call, so switching developer mode takes effect at once. Both developer
    // mode and the start-up setting must be on, and without the application events the answer is
    // no.
    host.GraphicsDebug = [] {
        const TKVWApplicationEvents* events = ApplicationEvents();
        return events && events->DeveloperMode() && GlobalProgramState().Startup.DebugGraphics;
    };
    SetFileDialogParent(&mainForm);
    InstallDataWindowServices();
    QObject::connect(&mainForm, &TKVMainForm::FileNamesReceived, &mainForm, &LoadDataFilesIntoNewChildren);
    // The describer gets the MDI child's widget; the data window is the child around it.
    mainForm.SetChildDescriber([](QWidget* body) {
        // Falls back in steps: a data window gives its own description, another kind of child its
        // window title, and a body without a parent an empty text.
        const QWidget* child = body->parentWidget();
        const auto* window = dynamic_cast<const TKV6MDIChildDataForm*>(child);
        return window ? window->GetChildDescription() : child ? child->windowTitle() : QString();
    });
    mainForm.SetDataFileOpener([](const QString& fileName) { LoadKelvanorixLocalDataFileIntoNewChild(fileName); });
    // The pointer is borrowed, as GlobalObjects keeps the interface. It may be null, so users of
    // LoggerOperationsInterface have to test it.
    SetLoggerOperationsInterface(GlobalObjects().LoggerInterface.get());
    if (TKV6LoggerInterface* logger = GlobalObjects().LoggerInterface.get()) {
        // Runs before the interface is given the same three file names, so the notices are in
        // place and the files' states have been dealt with by then.
        KeepLoggerActivations();
        logger->KeepActivationsIn(GetJovActivationsFileName(), GetOrvoActivationsFileName(),
                                  GetPavoActivationsFileName());
    }
    InstallLoggerErrorTexts();
    auto* events = new TKVWApplicationEvents(mainForm);
    events->SetDeveloperMode(GlobalProgramState().Startup.DeveloperSwitch);
    InstallWorkerThreadProbes();
    InstallAutoModeParameterWriting();
    BindAllCommands({mainForm.Actions(), mainForm, forms});

    // The close is handed to the form as separate steps: the question to the data windows, the
    // wait for the worker threads, the exit's saves and the closing of the event log.
    mainForm.SetCloseQuery(&QueryCloseKV6MDIChildrenAtExit);
    mainForm.SetWorkerWait([&forms] { return WaitForWorkerThreads(*forms.WaitForThreadsDialog); });
    mainForm.SetExitSaves([&mainForm] { SaveProgramAtExit(mainForm); });
    mainForm.SetCloseHandler([&mainForm] {
        // The display lets go of the log file before the log is closed, so it is not left pointing
        // at a closed one. There is no display if its page was never shown.
        if (TEventLogFileDisplay* display = EventLogDisplay(mainForm))
            display->SetEventLogFile(nullptr);
        CloseEventLogAtExit();
    });
}

// The hooks keep a reference to the form, and making them changes nothing yet: each acts when the
// initialisation calls it.
TInitialisationHooks MainWindowInitialisationHooks(TKVMainForm& mainForm)
{
    TInitialisationHooks hooks;
    hooks.StopMainTimer = [&mainForm] { mainForm.MainTimer()->stop(); };
    hooks.StartMainTimer = [&mainForm] { mainForm.MainTimer()->start(); };
    // Both wait for the message loop: the window is shown only after the initialisation.
    hooks.MinimizeMainWindow = [&mainForm] { QTimer::singleShot(0, &mainForm, &QWidget::showMinimized); };
    hooks.CloseMainWindow = [&mainForm] { QTimer::singleShot(0, &mainForm, &QWidget::close); };
    hooks.TileDataWindows = [&mainForm](bool sideBySide) {
        mainForm.TileMDIChildren(sideBySide);
        // A graph shown at its new size starts from all its samples.
        for (TKV6MDIChildDataForm* window : KV6DataWindows()) {
            // Windows that show another tab, have no data source or have the Kernel source keep
            // their present zoom.
            const std::uint8_t source = window->DataSet().DataSource;
            if (window->GetChildActiveTab() == kGraphTab && source != KV6DataSetSource::None &&
                source != KV6DataSetSource::Kernel)
                DoZoomChildToAll(*window);
        }
    };
    // The kept page is selected even when the pane stays hidden, so it is the current one when the
    // pane is opened later.
    hooks.ShowInformationPanel = [&mainForm](bool visible) {
        mainForm.SetInfoPaneVisible(visible);
        mainForm.SelectInfoPanePage(GlobalSettings().Info.ActivePage);
    };
    // The information pane is hidden at most starts: its displays are made when their pages first show.
    hooks.CreateEventLogDisplay = [&mainForm] {
        // The display type is named because it cannot be deduced from lambdas passed as
        // std::function. The event log is looked up when the page first shows, not when this hook
        // runs.
        MakeWhenPageFirstShown<TEventLogFileDisplay>(
            *mainForm.InfoPane().Page(TKVWInfoPane::EventLogPage),
            [](QWidget& page) { return CreateEventLogFileDisplay(ProgramEventLog(), &page); },
            [](TEventLogFileDisplay& display) {
                // The widths and height are set before the newest events are brought into view, so
                // the later resizing cannot disturb that position.
                ApplyEventLogLayout(display);
                display.ShowNewestEvents();
            });
    };
    hooks.CreateEmailQueueDisplay = [&mainForm] {
        MakeWhenPageFirstShown<TQueuedSMTPEmailJobsDisplayFrame>(
            *mainForm.InfoPane().Page(TKVWInfoPane::EmailQueuePage),
            [](QWidget& page) { return CreateQueuedSMTPEmailJobsDisplayFrame(SMTPEmailJobQueue(), &page); },
            ApplyEmailQueueLayout);
    };
    hooks.TranslateMainForm = [&mainForm] { TranslateForm(&mainForm); };
    hooks.DeferAutoMode = [&mainForm] {
        // Without a starter nothing is deferred, and false tells the caller so. Otherwise the
        // starter is copied into the deferred call, which then does not depend on the form still
        // keeping the same one.
        const std::function<void(bool)> start = mainForm.AutoModeStarter();
        if (!start)
            return false;
        mainForm.SetDeferredAutoMode([start] { start(true); });
        return true;
    };
    hooks.SetOrvoIgnoreCRCErrors = [&mainForm](bool flag) { mainForm.SetOrvoIgnoreCRCErrors(flag); };
    hooks.SetOrvoIgnoreMemoryBoundaryCases = [&mainForm](bool flag) { mainForm.SetOrvoIgnoreMemoryBoundaryCases(flag); };
    hooks.FinishMainForm = [&mainForm] {
        // The command line may have switched debug channels on.
        mainForm.DebugPage().LoadChannels();
        // Reads the global settings, so they must be loaded before this hook runs. Displays that
        // do not exist yet are passed over and take their columns when they are made.
        ApplyInformationPaneLayout(mainForm);
        mainForm.UpdateMainFormCaption();
        mainForm.UpdateWallpaper();
        mainForm.UpdateCOMPortPanel();
        if (TKVWApplicationEvents* events = ApplicationEvents())
            events->SetHintsEnabled(true);
    };
    return hooks;
}

void StoreInformationPaneLayout(const TKVMainForm& mainForm)
{
    InfoSettings& info = GlobalSettings().Info;
    info.Visible = mainForm.InfoPaneVisible();
    info.ActivePage = mainForm.InfoPane().ActivePage();
    // The width is stored only for a visible pane. With 300 kept and the pane hidden at the exit,
    // 300 stays in the settings for the next time it is opened.
    if (mainForm.InfoPaneVisible())
        info.PanelWidth = mainForm.InfoPane().width();
    // A display that was not made in this run has no columns to give, so the widths kept from
    // earlier runs stay untouched.
    if (const TEventLogFileDisplay* display = EventLogDisplay(mainForm)) {
        info.EventLogColWidths = display->GetEventColWidths();
        info.EventDetailColWidths = display->GetDetailColWidths();
        info.EventLogSplitter = display->GetDetailHeight();
    }
    if (const TQueuedSMTPEmailJobsDisplayFrame* queue = EmailQueueDisplay(mainForm))
        GlobalSettings().General.EmailQueueColWidths = queue->GetGridColumnWidths();
}

// The order matters: the distribution threads stop first, then the logger interface is closed, and
// only then are the pointer and the hooks that lead to it cleared. The presenter should be the one
// given to SetUpMainWindow.
void TearDownMainWindow(TQtUserInterfacePresenter* presenter)
{
    StopDistributionThreads();
    if (TKV6LoggerInterface* facade = GlobalObjects().LoggerInterface.get())
        facade->CloseLoggerInterfaceIfOpen(QStringLiteral("TKVMainForm.FormDestroy"));
    SetLoggerOperationsInterface(nullptr);
    ProgramServiceHooks().LoggerInterfaceLastErrorCodeText = {};
    ProgramServiceHooks().LoggerInterfaceLastErrorText = {};
    UninstallDataWindowServices();
    // Drops the pointer to the form's MDI area together with the graphics callback, so neither
    // outlasts the window.
    DataWindowHost() = {};
    // The help handler can stay, as it captures nothing of the form. The information panel's and
    // the success notice's handlers hold references to it and must go.
    if (presenter) {
        presenter->SetMainWindow(nullptr);
        presenter->SetInformationPanel({});
        SuccessNoticeHandler() = {};
    }
}

}  // namespace kvw
