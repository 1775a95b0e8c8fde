// Auto Mode, Email, SMTP Email Options, Web, Tracking, Proxy Settings and Web Load and Save pages.

#include "distribution/EmailRoute.h"
#include "distribution/QueuedJobs.h"
#include "distribution/SMTPEmailQueue.h"
#include "foundation/kwmessage.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "settings/ProgramSettings.h"
#include "controls/ControlHelpers.h"
#include "controls/FilenameComboFrame.h"
#include "controls/HistoryComboFrame.h"
#include "controls/MultiLineComboFrame.h"
#include "controls/NamedParameterSetComboFrame.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"
#include "shell/options/OptionsTexts.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <limits>

namespace kvw {

namespace {

using K = TOptionKind;
// Shorthand for the trim flag of the text rows below. The password rows and the message memo leave
// it out, because blanks at either end can be part of what the user meant to type.
constexpr unsigned kTrim = OptionFlag::Trim;

// The automatic mode's actions that need the logger read first.
constexpr const char* kReadDependent[] = {"AutoSaveKVFileCheckbox",      "AutoWebSaveKVFileCheckbox",
                                          "AutoEmailKVFileCheckbox",     "AutoPrintReportCheckbox",
                                          "AutoSaveReportAsPDFCheckbox", "AutoWebSaveReportAsPDFCheckbox",
                                          "AutoEmailPDFCheckbox"};

// The rows go through the base class. The parameter set combo is not a row, so Load, Store and
// UpdateEnables each treat it by hand after the base class or the rows have had their turn.
class TAutoModePage : public TOptionsPage
{
public:
    TAutoModePage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taAutoMode", "Auto Mode", 41200)
    {
        // The values of a radio row pair with its captions by position: "from defaults" stands for
        // 1 and "from this parameter set" for 0. The buttons themselves are found by a suffix
        // counted from 0, so the second choice is AutoLoadDefaultsRadio_1 although its value is 0.
        AddRows({
            IntSpinRow("AutoModeTimeoutSpin", "Timeout (sec)", "Auto Mode", "Timeout", 10, 3600),
            CheckRow("AutoStopLoggerCheckbox", "Stop logger if necessary", "Auto Mode", "StopLogger"),
            CheckRow("AutoReadLoggerCheckbox", "Read logger", "Auto Mode", "ReadLogger"),
            CheckRow("AutoSaveKVFileCheckbox", "Save .KVX file", "Auto Mode", "SaveKVFile"),
            CheckRow("AutoWebSaveKVFileCheckbox", "Save to Web", "Auto Mode", "WebSaveKVFile"),
            CheckRow("AutoEmailKVFileCheckbox", "Email .KVX File", "Auto Mode", "EmailKVFile"),
            CheckRow("AutoPrintReportCheckbox", "Print report", "Auto Mode", "PrintReport"),
            CheckRow("AutoSaveReportAsPDFCheckbox", "Save PDF report file", "Auto Mode", "SaveReportAsPDF"),
            CheckRow("AutoWebSaveReportAsPDFCheckbox", "Save to Web", "Auto Mode", "WebSaveReportAsPDF"),
            CheckRow("AutoEmailPDFCheckbox", "Email PDF report file", "Auto Mode", "EmailPDF"),
            CheckRow("AutoReuseLoggerCheckbox", "Reuse Logger", "Auto Mode", "ReuseLogger"),
            CheckRow("AutoLoadParametersCheckbox", "Load parameters", "Auto Mode", "LoadParameters"),
            RadiosRow("AutoLoadDefaultsRadio", "", "from defaults|from this parameter set", "Auto Mode",
                      "LoadDefaults", "1|0"),
        });
        // The page is the Qt parent and so deletes the combo. It has to exist before Load, Store
        // or UpdateEnables runs, as they use the pointer unchecked.
        FSets = new TNamedParameterSetComboFrame(this);
        FSets->setObjectName(QStringLiteral("AutoLoadNamedParameterSetCombo"));
        Layout()->addRow(FSets);
        // The dialog starts from the trimmed text of the box. The chosen name is written back just
        // when the call returns true; otherwise the text stays as it was.
        connect(FSets->FilenameComboFrame1(), &TFilenameComboFrame::ChooseFileButtonClick, this, [this] {
            QString chosen;
            if (DoLoadNPSFileDialog(FSets->GetText().trimmed(), chosen))
                FSets->SetTextAndClear(chosen);
        });
        // A second AddRows call, because rows are laid out in call order and this box belongs
        // below the parameter set combo.
        AddRows({CheckRow("AutoStartLoggerCheckbox", "Start Logger", "Auto Mode", "StartLogger")});
        // These, with the loop below, are the controls whose state UpdateEnables reads. A new
        // condition there needs its control named here too, or the greying lags behind the user's
        // clicks.
        RulesFollow({"AutoReadLoggerCheckbox", "AutoLoadParametersCheckbox", "AutoLoadDefaultsRadio"});
        for (const char* name : kReadDependent)
            RulesFollow({name});
    }

    void Load(const TSettingTargets& targets) override
    {
        // Fills the rows from the targets. The parameter set combo is filled afterwards from
        // GlobalSettings(), where Store also puts it back.
        TOptionsPage::Load(targets);
        FSets->ConfigureForParameterSets(&GlobalSettings().NPS.History, 10);
        FSets->FilenameComboFrame1()->HistoryComboFrame1()->ShowText(GlobalSettings().AutoMode.NPSID);
        FSets->ClearCachedColours();
    }

    void Store(const TSettingTargets& targets) override
    {
        // The rows are stored by the base class; the set name is then added by hand, since no row
        // carries it.
        TOptionsPage::Store(targets);
        GlobalSettings().AutoMode.NPSID = FSets->GetText();
    }

    // Works in both directions between Read logger and its dependents. A ticked dependent forces
    // Read logger on, and an unticked Read logger greys the dependents. With Print report ticked,
    // Read logger becomes ticked and greyed; when the last dependent is unticked, Read logger can
    // be changed again but keeps its tick.
    void UpdateEnables() override
    {
        auto* read = Get<QCheckBox>("AutoReadLoggerCheckbox");
        bool anyDependent = false;
        for (const char* name : kReadDependent)
            anyDependent = anyDependent || Checked(name);
        // Has to come before the loop that greys the dependents, which reads this box. In the
        // other order a ticked dependent could be greyed on the strength of the old, unticked
        // state.
        if (anyDependent)
            SetCheckedSilently(read, true);
        // The second argument means enabled: true leaves the control usable and false greys it.
        // Here Read logger is locked as long as one dependent needs it.
        Grey("AutoReadLoggerCheckbox", !anyDependent);
        for (const char* name : kReadDependent)
            Grey(name, read->isChecked());
        // Two levels: the radio needs Load parameters, and the combo needs both that and the
        // second choice. The radio keeps its choice while greyed, so the combo must test the box
        // as well.
        const bool load = Checked("AutoLoadParametersCheckbox");
        Grey("AutoLoadDefaultsRadio", load);
        SetControlEnabledGreyed(FSets, load && Checked("AutoLoadDefaultsRadio_1"));
    }

private:
    // Created in the constructor and owned by the page through its Qt parent; do not delete it
    // here.
    TNamedParameterSetComboFrame* FSets;
};

// Holds the greying rule for both e-mail pages, since nearly every condition depends on the choice
// between desktop mail client and SMTP that is made here.
class TEmailPage : public TOptionsPage
{
public:
    TEmailPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taEmail", "Email", 40850)
    {
        // "1|0" pairs the first choice, the desktop mail client, with 1 in UseMAPI and SMTP with
        // 0. UpdateEnables asks for the same first choice as EmailUseMAPIRadio_0.
        AddRows({
            TextRow(K::MultiLine, "EmailToCombo", "To:", "Email", "To", kTrim, "Email/ToHistory"),
            TextRow(K::History, "EmailFromCombo", "From:", "Email", "From", kTrim, "Email/FromHistory"),
            TextRow(K::History, "EmailSubjectCombo", "Subject", "Email", "Subject", kTrim, "Email/SubjectHistory"),
            TextRow(K::Memo, "EmailMessageMemo", "Message", "Email", "Message"),
            RadiosRow("EmailUseMAPIRadio", "", "Use the desktop mail client (xdg-email)|Use SMTP to send email",
                      "Email", "UseMAPI", "1|0", 1),
            CheckRow("EmailShowMessageCheckbox", "Display message in email client before sending", "Email",
                     "ShowMessage"),
        });
        auto* smtpOptions = new QPushButton(QStringLiteral("SMTP Options"), this);
        // UpdateEnables greys the button through this object name, so the two strings must stay
        // the same.
        smtpOptions->setObjectName(QStringLiteral("SMTPOptionsButton"));
        Layout()->addRow(smtpOptions);
        // JumpToPage is given the page's title, whereas FDialog.Page is given its short name such
        // as taEmailSMTP. Changing the title in the TEmailSMTPPage constructor means changing it
        // here as well.
        connect(smtpOptions, &QPushButton::clicked, this,
                [this] { FDialog.JumpToPage(QStringLiteral("SMTP Email Options")); });
        AddRows({RadiosRow("EmailSpeedButtonRadio", " Email Speed Button",
                           "the .KVX file|the .PDF file|both the .KVX and .PDF file", "Email", "SpeedButton")});
        RulesFollow({"EmailUseMAPIRadio"});
    }

    // True because UpdateEnables has its own kiosk cases: some controls stay usable there when the
    // Advanced page permits it.
    bool EnableRulesInKioskMode() const override { return true; }

    // The e-mail rule covers this page and the SMTP Email Options page.
    void UpdateEnables() override
    {
        // Both pages are looked up at each call and either may be null. A missing Advanced page
        // counts as no permission in kiosk mode; a missing SMTP page ends the method early.
        TOptionsPage* smtp = FDialog.Page(QStringLiteral("taEmailSMTP"));
        TOptionsPage* advanced = FDialog.Page(QStringLiteral("taAdvanced"));
        const bool kiosk = FDialog.KioskMode();
        const auto* modify = advanced != nullptr ? advanced->Get<QCheckBox>("ModifyEmailOptionsCheckbox") : nullptr;
        // Outside kiosk mode this is true whatever the Advanced page says. In kiosk mode it takes
        // a ticked ModifyEmailOptionsCheckbox, and a missing box counts as unticked.
        const bool allowed = !kiosk || (modify != nullptr && modify->isChecked());
        const bool mapi = Checked("EmailUseMAPIRadio_0");
        Get<TMultiLineComboFrame>("EmailToCombo")->SetEnabled(allowed);
        Get<THistoryComboFrame>("EmailFromCombo")->SetEnabled(allowed);
        Grey("EmailUseMAPIRadio", allowed);
        // Subject, message and speed button go by kiosk mode alone. The permission on the Advanced
        // page opens the addresses and the sending route, not these three.
        Get<THistoryComboFrame>("EmailSubjectCombo")->SetEnabled(!kiosk);
        Grey("EmailMessageMemo", !kiosk);
        Grey("EmailSpeedButtonRadio", !kiosk);
        // This box and the SMTP button exclude each other: at most one of them is enabled,
        // depending on the route chosen.
        Grey("EmailShowMessageCheckbox", allowed && mapi);
        Grey("SMTPOptionsButton", allowed && !mapi);
        // This page's own controls are finished by now, so a missing SMTP page costs nothing here.
        if (smtp == nullptr)
            return;
        // Grey looks on its own page; this lambda does the same job for controls that sit on the
        // SMTP page.
        const auto grey = [smtp](const char* name, bool enabled) { SetControlEnabledGreyed(smtp->Get(name), enabled); };
        const bool servers = allowed && !mapi;
        grey("UseKVWSMTPRadio", servers);
        // Each condition includes the one before it: servers, then ownServer, then credentials.
        // With SMTP allowed but the internal server chosen, the server radio is enabled while
        // host, port, security, authentication, user ID and password are all greyed.
        const bool ownServer = servers && smtp->Get<QAbstractButton>("UseKVWSMTPRadio_1")->isChecked();
        smtp->Get<THistoryComboFrame>("EmailSMTPCombo")->SetEnabled(ownServer);
        grey("EmailPortSpin", ownServer);
        grey("EmailSecurityRadio", ownServer);
        grey("EmailAuthenticationCheckbox", ownServer);
        // A tick left in the authentication box does not count while another server is in use,
        // hence the test of ownServer first.
        const bool credentials = ownServer && smtp->Get<QAbstractButton>("EmailAuthenticationCheckbox")->isChecked();
        grey("EmailUsernameEdit", credentials);
        grey("EmailPasswordEdit", credentials);
        // Stricter than servers: in kiosk mode with permission given and SMTP chosen, servers is
        // true but sending is false. The user may then pick a server, while queue, timeout and
        // retry settings stay greyed.
        const bool sending = !mapi && !kiosk;
        for (const char* name : {"EmailDisableSMTPSendCheckbox", "EmailQueuePurgeAgeSpin", "EmailConnectTimeoutSpin",
                                 "EmailMaxAttemptsSpin", "EmailMinutesBetweenRetriesSpin"})
            grey(name, sending);
        // The test controls do not depend on mapi, so they stay usable while the desktop mail
        // client is chosen.
        smtp->Get<THistoryComboFrame>("EmailTestRecipientsCombo")->SetEnabled(allowed);
        grey("SendTestEmailButton", allowed);
    }
};

// Has no greying rule of its own; it passes UpdateEnables on to the Email page. Its own work is
// the test e-mail.
class TEmailSMTPPage : public TOptionsPage
{
public:
    TEmailSMTPPage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taEmailSMTP", "SMTP Email Options", 40851)
    {
        // "0|1" makes the internal server 0 and the user's own server 1 in UseThisSMTP, the
        // reverse order of the radio on the Email page. The security choice is stored as the words
        // None, TLS or SSL. The recipients combo shares Email/ToHistory with the To box of the
        // Email page, so both offer the same earlier entries.
        AddRows({
            RadiosRow("UseKVWSMTPRadio", "", "Use KVW Internal SMTP Server|Use This SMTP Server", "Email",
                      "UseThisSMTP", "0|1"),
            TextRow(K::History, "EmailSMTPCombo", "SMTP Server", "Email", "SMTP", kTrim, "Email/SMTPHistory"),
            IntSpinRow("EmailPortSpin", "Port", "Email", "Port", 0, 65535),
            RadiosRow("EmailSecurityRadio", "Security", "None|TLS|SSL", "Email", "Security", "None|TLS|SSL"),
            CheckRow("EmailAuthenticationCheckbox", "Server requires authentication", "Email", "Authentication"),
            TextRow(K::Edit, "EmailUsernameEdit", "User ID", "Email", "Username", kTrim),
            TextRow(K::Secret, "EmailPasswordEdit", "Password", "Email", "Password"),
            CheckRow("EmailDisableSMTPSendCheckbox", "Suspend SMTP Sending", "Email", "DisableSMTPSend"),
            RealSpinRow("EmailQueuePurgeAgeSpin", "Purge Email Queue Age (days)", "Email", "QueuePurgeAge", 0, 99999,
                        1, 2),
            IntSpinRow("EmailConnectTimeoutSpin", "Connect Timeout (sec)", "Email", "ConnectTimeout", 5, 300),
            IntSpinRow("EmailMaxAttemptsSpin", "Max Send Attempts", "Email", "MaxAttempts", 1, 10),
            IntSpinRow("EmailMinutesBetweenRetriesSpin", "Time between retries (minutes)", "Email",
                       "MinutesBetweenRetries", 0, 120),
            TextRow(K::History, "EmailTestRecipientsCombo", "Recipients", "Email", "TestRecipients", kTrim,
                    "Email/ToHistory"),
        });
        auto* send = new QPushButton(QStringLiteral("Send Test Email"), this);
        // TEmailPage::UpdateEnables finds the button by this name.
        send->setObjectName(QStringLiteral("SendTestEmailButton"));
        Layout()->addRow(send);
        connect(send, &QPushButton::clicked, this, &TEmailSMTPPage::SendTestEmailButtonClick);
        // Object name and caption of each status line. The labels start out empty, and the object
        // name is the handle for finding them later.
        const std::pair<const char*, const char*> labels[] = {
            {"EmailJobNameLabel", "Current Email Job"},
            {"EmailJobStatusLabel", "Email Job Status"},
            {"EmailJobThreadStatusLabel", "Email Thread Status"},
            {"EmailJobSMTPStatusLabel", "SMTP Status"},
        };
        for (const auto& [name, caption] : labels) {
            auto* label = new QLabel(this);
            label->setObjectName(QString::fromLatin1(name));
            Layout()->addRow(QString::fromLatin1(caption), label);
        }
        // The Email page reads both of these controls when it decides which server fields are
        // usable.
        RulesFollow({"UseKVWSMTPRadio", "EmailAuthenticationCheckbox"});
    }

    // Needed for the same reason as on the Email page, whose rule sets the controls here in kiosk
    // mode too.
    bool EnableRulesInKioskMode() const override { return true; }
    void UpdateEnables() override
    {
        // The Email page changes controls on this page but does not call this method. Keep it that
        // way, or the two would call each other without end.
        if (TOptionsPage* email = FDialog.Page(QStringLiteral("taEmail")))
            email->UpdateEnables();
    }

    // The settings are applied first, so the message names the server the e-mail goes through.
    void SendTestEmailButtonClick()
    {
        // If validation or applying fails, no test is queued.
        if (!FDialog.ValidateAndApply())
            return;
        // A server that cannot exist is told now, on the page that sets it, and nothing is queued.
        if (const TEmailRouteProblem problem = SMTPRouteProblem()) {
            ShowAlertDialog(problem.Text, problem.HelpContext);
            // Picks where the cursor goes: to the server name when the user's own server is in
            // use, otherwise to the "Use This SMTP Server" button, the way out of a faulty
            // internal route.
            const bool ownServer = GlobalSettings().Email.UseThisSMTP;
            if (QWidget* control = ownServer ? Get("EmailSMTPCombo") : Get("UseKVWSMTPRadio_1"))
                control->setFocus();
            return;
        }
        // Taken from the route getters after applying, not from the boxes on the page, so the text
        // of the e-mail describes the server, port and account that are really in effect.
        TTestEmailFacts facts;
        facts.FromName = GetSMTPFromName();
        facts.FromAddress = GetSMTPFromAddress();
        facts.Host = GetSMTPHost();
        facts.Port = GetSMTPPort();
        facts.Authentication = GetSMTPAuthentication();
        facts.Security = static_cast<int>(GetSMTPSecurity());
        facts.UserName = GetSMTPUserName();
        // Filled by the queue call and shown when that call returns false. True means the e-mail
        // was queued, not that it has been delivered, and nothing is shown here in that case.
        QString message;
        // A test that was never queued must say why; otherwise the user waits for an e-mail that never comes.
        if (!QueueSMTPEmailWithoutAttachments(facts.FromName, facts.FromAddress, GlobalSettings().Email.To,
                                              TestEmailSubject(GlobalSettings().AutoMode.SequenceNumber),
                                              TestEmailBody(facts), message))
            ShowErrorDialog(message, HelpContext());
    }
};

class TWebPage : public TOptionsPage
{
public:
    TWebPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taWeb", "Web", 41150)
    {
        AddRows({
            CheckRow("EnableKelvanorixWebCheckbox", "Enable Kelvanorix Web", "Web", "Enable"),
            TextRow(K::Edit, "WebUsernameEdit", "User name", "Web", "Username", kTrim),
            TextRow(K::Secret, "WebPasswordEdit", "Password", "Web", "Password"),
            TextRow(K::History, "KelvanorixWebURLEdit", "Web address", "Web", "KelvanorixURL", kTrim,
                    "Web/KelvanorixURLHistory"),
        });
        RulesFollow({"EnableKelvanorixWebCheckbox"});
    }

    void Store(const TSettingTargets& targets) override
    {
        // The base class must store first: it writes the address as typed, and the lines below
        // replace it in place with the result of WebAddressText. The other way round, the typed
        // text would win.
        TOptionsPage::Store(targets);
        QString& address = GlobalSettings().Web.KelvanorixURL;
        address = WebAddressText(address);
    }

    // The tracking page's site and tracking controls follow this page's Enable too.
    void UpdateEnables() override
    {
        const bool enabled = Checked("EnableKelvanorixWebCheckbox");
        Grey("WebUsernameEdit", enabled);
        Grey("WebPasswordEdit", enabled);
        Get<THistoryComboFrame>("KelvanorixWebURLEdit")->SetEnabled(enabled);
        // Site identifier and tracking box are stored in the Web section and make sense just with
        // Web enabled, though they sit on another page. That page may be missing, so the pointer
        // is tested.
        if (TOptionsPage* tracking = FDialog.Page(QStringLiteral("taTracking"))) {
            SetControlEnabledGreyed(tracking->Get("SiteIdentifierEdit"), enabled);
            SetControlEnabledGreyed(tracking->Get("LoggerTrackingCheckbox"), enabled);
        }
    }
};

// Mixes two settings sections: the first two rows belong to Web and follow its Enable box, while
// the age, timeout and retry rows belong to Tracking and are not greyed by that rule.
class TTrackingPage : public TOptionsPage
{
public:
    TTrackingPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taTracking", "Tracking", 41151)
    {
        AddRows({
            TextRow(K::Edit, "SiteIdentifierEdit", "Site identifier", "Web", "SiteIdentifier", kTrim),
            CheckRow("LoggerTrackingCheckbox", "Enable Logger Tracking", "Web", "LoggerTracking"),
            RealSpinRow("TrackingQueuePurgeAgeSpin", "Purge age (days)", "Tracking", "QueuePurgeAge", 0, 99999, 1, 2),
            IntSpinRow("TrackingConnectTimeoutSpin", "Connect Timeout (sec)", "Tracking", "ConnectTimeout", 5, 300),
            IntSpinRow("TrackingMaxAttemptsSpin", "Max Attempts", "Tracking", "MaxAttempts", 1, 10),
            IntSpinRow("TrackingMinutesBetweenRetriesSpin", "Time between retries (minutes)", "Tracking",
                       "MinutesBetweenRetries", 0, 120),
        });
        auto* purge = new QPushButton(QStringLiteral("Purge"), this);
        purge->setObjectName(QStringLiteral("PurgeAllWebJobsButton"));
        Layout()->addRow(purge);
        // Empties both the web save queue and the web transaction queue at the click. It does not
        // wait for the settings to be applied, so leaving the dialog without applying does not
        // bring the jobs back.
        connect(purge, &QPushButton::clicked, this, [] {
            WebSaveJobQueue().DeleteAllJobs();
            WebTransactionJobQueue().DeleteAllJobs();
        });
    }

    void UpdateEnables() override
    {
        // The rule lives on the Web page, which sets this page's controls directly and does not
        // call back here.
        if (TOptionsPage* web = FDialog.Page(QStringLiteral("taWeb")))
            web->UpdateEnables();
    }
};

class TProxyPage : public TOptionsPage
{
public:
    TProxyPage(IOptionsDialog& dialog, QWidget* parent) : TOptionsPage(dialog, parent, "taProxy", "Proxy Settings", 41152)
    {
        // The 0 stands in the flags position so that the history key can follow; the server text
        // is therefore given no trim flag.
        AddRows({
            RadiosRow("ProxySelectRadio", "", "No proxy|Auto-detect proxy|Manual proxy", "HTTPProxy", "Select"),
            TextRow(K::History, "HTTPProxyServerEdit", "Server", "HTTPProxy", "Server", 0, "HTTPProxy/ServerHistory"),
            IntSpinRow("HTTPProxyPortSpin", "Port", "HTTPProxy", "Port", std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max()),
            CheckRow("ProxyNeedsPasswordCheckbox", "Proxy server requires password", "HTTPProxy", "NeedsPassword"),
            TextRow(K::Edit, "ProxyUsernameEdit", "User name", "HTTPProxy", "Username"),
            TextRow(K::Secret, "ProxyPasswordEdit", "Password", "HTTPProxy", "Password"),
        });
        RulesFollow({"ProxySelectRadio", "ProxyNeedsPasswordCheckbox"});
    }

    void UpdateEnables() override
    {
        // Suffix 2 is the third choice, "Manual proxy", as the buttons are counted from 0.
        const bool manual = Checked("ProxySelectRadio_2");
        Get<THistoryComboFrame>("HTTPProxyServerEdit")->SetEnabled(manual);
        Grey("HTTPProxyPortSpin", manual);
        Grey("ProxyNeedsPasswordCheckbox", manual);
        // Needs both conditions. If the password box is ticked and the user switches to
        // auto-detect, name and password are greyed but the tick stays, so going back to manual
        // enables them again.
        const bool password = manual && Checked("ProxyNeedsPasswordCheckbox");
        Grey("ProxyUsernameEdit", password);
        Grey("ProxyPasswordEdit", password);
    }
};

// Plain rows with no dependencies between them, so the base class does all loading, storing and
// enabling.
class TWebSavePage : public TOptionsPage
{
public:
    TWebSavePage(IOptionsDialog& dialog, QWidget* parent)
        : TOptionsPage(dialog, parent, "taWebSave", "Web Load and Save", 41153)
    {
        // ConnectTimeout occurs three times as a key; the sections Web Save, Web Load and Web List
        // keep the values apart.
        AddRows({
            CheckRow("WebSaveDisableCheckbox", "Disable Saving to Web", "Web Save", "Disable"),
            RealSpinRow("WebSaveQueuePurgeAgeSpin", "Purge age (days)", "Web Save", "QueuePurgeAge", 0, 99999, 1, 2),
            IntSpinRow("WebSaveConnectTimeoutSpin", "Save Connect Timeout (sec)", "Web Save", "ConnectTimeout", 5, 300),
            IntSpinRow("WebSaveMaxAttemptsSpin", "Max Attempts", "Web Save", "MaxAttempts", 1, 10),
            IntSpinRow("WebSaveMinutesBetweenRetriesSpin", "Time between retries (minutes)", "Web Save",
                       "MinutesBetweenRetries", 0, 120),
            IntSpinRow("WebLoadConnectTimeoutSpin", "Load Connect Timeout (sec)", "Web Load", "ConnectTimeout", 5, 300),
            IntSpinRow("WebListConnectTimeoutSpin", "List Connect Timeout (sec)", "Web List", "ConnectTimeout", 5, 300),
        });
    }
};

} // namespace

// Appends the pages in this order to whatever the list already holds. The pages refer to each
// other by name through the dialog when their rules run, not in their constructors, so none needs
// another to be built first.
void AddDistributionPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TAutoModePage(dialog, parent));
    pages.push_back(new TEmailPage(dialog, parent));
    pages.push_back(new TEmailSMTPPage(dialog, parent));
    pages.push_back(new TWebPage(dialog, parent));
    pages.push_back(new TTrackingPage(dialog, parent));
    pages.push_back(new TProxyPage(dialog, parent));
    pages.push_back(new TWebSavePage(dialog, parent));
}

} // namespace kvw
