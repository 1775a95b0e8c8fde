// Keys of printing, e-mail, the web store and its queues, the proxy and the automatic mode,
// spelled as the file holds them.

#include "settings/SettingBindings.h"

namespace kvw {

namespace {

// Ties each key of the settings file for printing, automatic mode, e-mail, web transfer and the
// proxy to one member of ProgramSettings, together with its kind and limits. Nothing is read or
// written here: each Bind function only appends entries to the SettingBindingList it is given. The
// list remembers the section opened last, so a Section call has to come before the keys that
// belong to it, and helpers that open none add to their caller's section. Some sections are filled
// by more than one function. The constant below is the highest 16-bit port number, 2^16 - 1, the
// upper limit for the e-mail and proxy ports.
constexpr int kGreatestPort = 65535;

// Opens no section of its own, so BindPrinting must have opened [Printing] first; called
// elsewhere, these keys would land in whatever section was open at the time.
void BindPrintingLayout(SettingBindingList& l, PrintingSettings& p)
{
    // A font takes more than one key: as [Graph Display] shows, a font bound as "Axis" also owns
    // "Axis Color". A new key in this section must therefore not be named "Text Color" or "Axis
    // Color". Key spelling is mixed, with "Print Columns" beside "ValuesColumns", and has to stay
    // that way for existing files to match. Column counts start at 1, while the two line counts at
    // the end may be 0.
    l.Font(QStringLiteral("Text"), p.Text)
        .Font(QStringLiteral("Axis"), p.Axis)
        .Ranged(QStringLiteral("Sample Range"), p.SampleRange, 0, 2)
        .Ranged(QStringLiteral("Print Columns"), p.PrintColumns, 1, 100)
        .Boolean(QStringLiteral("Print Auto-wrap Columns"), p.PrintAutoWrapColumns)
        .Boolean(QStringLiteral("HeaderEnable"), p.HeaderEnable)
        .Boolean(QStringLiteral("FooterEnable"), p.FooterEnable)
        .Boolean(QStringLiteral("UseHeaderSpace"), p.UseHeaderSpace)
        .Boolean(QStringLiteral("UseFooterSpace"), p.UseFooterSpace)
        .Text(QStringLiteral("HeaderLeft"), p.HeaderLeft)
        .Text(QStringLiteral("HeaderCenter"), p.HeaderCenter)
        .Text(QStringLiteral("HeaderRight"), p.HeaderRight)
        .Text(QStringLiteral("FooterLeft"), p.FooterLeft)
        .Text(QStringLiteral("FooterCenter"), p.FooterCenter)
        .Text(QStringLiteral("FooterRight"), p.FooterRight)
        .Float(QStringLiteral("GraphHeight"), p.GraphHeight, 10.0, 100.0)
        .Boolean(QStringLiteral("GraphFullPageLandscape"), p.GraphFullPageLandscape)
        .Boolean(QStringLiteral("SerialNumberOnGraph"), p.SerialNumberOnGraph)
        .Boolean(QStringLiteral("UserDataOnGraph"), p.UserDataOnGraph)
        .Boolean(QStringLiteral("GraphIncludeComments"), p.GraphIncludeComments)
        .Boolean(QStringLiteral("GraphCommentsIndexOnly"), p.GraphCommentsIndexOnly)
        .Float(QStringLiteral("CommentMaxLength"), p.CommentMaxLength, 10.0, 100.0)
        .Ranged(QStringLiteral("ValuesColumns"), p.ValuesColumns, 1, 100)
        .Boolean(QStringLiteral("AutoWrap"), p.AutoWrap)
        .Boolean(QStringLiteral("Summary"), p.Summary)
        .Boolean(QStringLiteral("Comments"), p.Comments)
        .Boolean(QStringLiteral("CommentsDetail"), p.CommentsDetail)
        .Boolean(QStringLiteral("DigestStatus"), p.DigestStatus)
        .Boolean(QStringLiteral("Statistics"), p.Statistics)
        .Boolean(QStringLiteral("Graph"), p.Graph)
        .Boolean(QStringLiteral("Values"), p.Values)
        .Boolean(QStringLiteral("ValuesShowParentheses"), p.ValuesShowParentheses)
        .Boolean(QStringLiteral("ValuesShowUnits"), p.ValuesShowUnits)
        .Boolean(QStringLiteral("ValuesShowComma"), p.ValuesShowComma)
        .Boolean(QStringLiteral("ValuesShowDegrees"), p.ValuesShowDegrees)
        .Boolean(QStringLiteral("NewPageStatistics"), p.NewPageStatistics)
        .Boolean(QStringLiteral("NewPageGraph"), p.NewPageGraph)
        .Boolean(QStringLiteral("NewPageValues"), p.NewPageValues)
        .Boolean(QStringLiteral("ShowDateTime"), p.ShowDateTime)
        .Boolean(QStringLiteral("ShowDayTransitions"), p.ShowDayTransitions)
        .Text(QStringLiteral("DefaultPaperName"), p.DefaultPaperName)
        .ZeroOrOne(QStringLiteral("DefaultOrientation"), p.DefaultOrientation)
        .List(QStringLiteral("HeaderAndFooterHistory"), p.HeaderAndFooterHistory)
        .List(QStringLiteral("PDFFilesHistory"), p.PDFFilesHistory)
        .Boolean(QStringLiteral("No Colour"), p.NoColour)
        .Boolean(QStringLiteral("UseScreenColours"), p.UseScreenColours)
        .Boolean(QStringLiteral("Monochrome"), p.Monochrome)
        .Boolean(QStringLiteral("GrayScale"), p.GrayScale)
        .Ranged(QStringLiteral("Print User Data Lines"), p.PrintUserDataLines, 0, 100)
        .Ranged(QStringLiteral("PrintMaxCommentDetailLines"), p.PrintMaxCommentDetailLines, 0, 100);
}

// Works from a table instead of a chain because its entries differ only in key and member. To add
// a printing colour, add a row; the loop needs no change. Like BindPrintingLayout, it relies on
// the section being open already.
void BindPrintingColours(SettingBindingList& l, PrintingSettings& p)
{
    struct Colour
    {
        const char* key;
        // A pointer to member names a field without naming an object, so the table can be constant
        // and shared by all calls. Only int members of PrintingSettings fit; a member of another
        // type does not compile.
        int PrintingSettings::*member;
    };
    // Rows are bound in table order. Keys are not quite regular: "T1ValuesAboveColour" is plural
    // but "T1ValueInsideColour" is singular, so copy the spelling exactly.
    static constexpr Colour kColours[] = {
        {"HeaderAndFooterColour", &PrintingSettings::HeaderAndFooterColour},
        {"TitleColour", &PrintingSettings::TitleColour},
        {"SubtitleColour", &PrintingSettings::SubtitleColour},
        {"SummaryAnnotationColour", &PrintingSettings::SummaryAnnotationColour},
        {"SummaryDataColour", &PrintingSettings::SummaryDataColour},
        {"StatisticsAnnotationColour", &PrintingSettings::StatisticsAnnotationColour},
        {"StatisticsDataColour", &PrintingSettings::StatisticsDataColour},
        {"DateTimeColour", &PrintingSettings::DateTimeColour},
        {"T1ValuesAboveColour", &PrintingSettings::T1ValuesAboveColour},
        {"T1ValueInsideColour", &PrintingSettings::T1ValueInsideColour},
        {"T1ValuesBelowColour", &PrintingSettings::T1ValuesBelowColour},
        {"T2ValuesAboveColour", &PrintingSettings::T2ValuesAboveColour},
        {"T2ValueInsideColour", &PrintingSettings::T2ValueInsideColour},
        {"T2ValuesBelowColour", &PrintingSettings::T2ValuesBelowColour},
        {"HValuesAboveColour", &PrintingSettings::HValuesAboveColour},
        {"HValueInsideColour", &PrintingSettings::HValueInsideColour},
        {"HValuesBelowColour", &PrintingSettings::HValuesBelowColour},
        {"ValuesMarkerColour", &PrintingSettings::ValuesMarkerColour},
        {"AxisLabelsColour", &PrintingSettings::AxisLabelsColour},
        {"AxisValuesColour", &PrintingSettings::AxisValuesColour},
        {"GraticuleColour", &PrintingSettings::GraticuleColour},
        {"T1TraceAboveColour", &PrintingSettings::T1TraceAboveColour},
        {"T1TraceInsideColour", &PrintingSettings::T1TraceInsideColour},
        {"T1TraceBelowColour", &PrintingSettings::T1TraceBelowColour},
        {"T2TraceAboveColour", &PrintingSettings::T2TraceAboveColour},
        {"T2TraceInsideColour", &PrintingSettings::T2TraceInsideColour},
        {"T2TraceBelowColour", &PrintingSettings::T2TraceBelowColour},
        {"HTraceAboveColour", &PrintingSettings::HTraceAboveColour},
        {"HTraceInsideColour", &PrintingSettings::HTraceInsideColour},
        {"HTraceBelowColour", &PrintingSettings::HTraceBelowColour},
        {"MKTColour", &PrintingSettings::MKTColour},
        {"RIColour", &PrintingSettings::RIColour},
        {"MeanColour", &PrintingSettings::MeanColour},
        {"PIColour", &PrintingSettings::PIColour},
    };
    // Joins each row to the settings passed in: the row for "TitleColour" becomes
    // l.Colour("TitleColour", p.TitleColour). The expression p.*c.member is the field of p itself
    // and not a copy, so the binding refers to the caller's settings.
    for (const Colour& c : kColours)
        l.Colour(QString::fromLatin1(c.key), p.*c.member);
}

// [Email], [Tracking] and [Web Save] share these four names with their own defaults.
template <typename Queue> void BindQueueTimings(SettingBindingList& l, Queue& q)
{
    // Works for any type that has these four members under these names; a type lacking one fails
    // to compile. The keys go into the section open at the call, which keeps the three sets apart
    // in the file. The limits are common to all three, so changing one here changes it for e-mail,
    // tracking and web save alike. At least one attempt is required, but the wait between attempts
    // may be 0.
    l.Float(QStringLiteral("QueuePurgeAge"), q.QueuePurgeAge, 0.0, 99999.0)
        .Ranged(QStringLiteral("ConnectTimeout"), q.ConnectTimeout, 5, 300)
        .Ranged(QStringLiteral("MaxAttempts"), q.MaxAttempts, 1, 10)
        .Ranged(QStringLiteral("MinutesBetweenRetries"), q.MinutesBetweenRetries, 0, 120);
}

} // namespace

void BindPrinting(SettingBindingList& l, ProgramSettings& s)
{
    // Must precede both helpers, since neither of them opens a section.
    l.Section(QStringLiteral("Printing"));
    BindPrintingLayout(l, s.Printing);
    BindPrintingColours(l, s.Printing);
}

void BindAutoMode(SettingBindingList& l, ProgramSettings& s)
{
    auto& a = s.AutoMode;
    // The flags are independent entries: nothing here links, say, EmailPDF to SaveReportAsPDF, so
    // code that acts on them has to deal with every combination. NPSID is the one text among them.
    l.Section(QStringLiteral("Auto Mode"))
        .Ranged(QStringLiteral("Timeout"), a.Timeout, 10, 3600)
        .Boolean(QStringLiteral("StopLogger"), a.StopLogger)
        .Boolean(QStringLiteral("ReuseLogger"), a.ReuseLogger)
        .Boolean(QStringLiteral("LoadParameters"), a.LoadParameters)
        .Boolean(QStringLiteral("LoadDefaults"), a.LoadDefaults)
        .Text(QStringLiteral("NPSID"), a.NPSID)
        .Boolean(QStringLiteral("StartLogger"), a.StartLogger)
        .Boolean(QStringLiteral("ReadLogger"), a.ReadLogger)
        .Boolean(QStringLiteral("SaveKVFile"), a.SaveKVFile)
        .Boolean(QStringLiteral("WebSaveKVFile"), a.WebSaveKVFile)
        .Boolean(QStringLiteral("EmailKVFile"), a.EmailKVFile)
        .Boolean(QStringLiteral("PrintReport"), a.PrintReport)
        .Boolean(QStringLiteral("SaveReportAsPDF"), a.SaveReportAsPDF)
        .Boolean(QStringLiteral("WebSaveReportAsPDF"), a.WebSaveReportAsPDF)
        .Boolean(QStringLiteral("EmailPDF"), a.EmailPDF);
}

// Reopens [Auto Mode] for a single key, so the sequence number can be bound apart from the options
// in BindAutoMode. A caller that wants the whole section needs both functions.
void BindSequenceNumber(SettingBindingList& l, ProgramSettings& s)
{
    l.Section(QStringLiteral("Auto Mode"))
        .Ranged(QStringLiteral("Sequence Number"), s.AutoMode.SequenceNumber, 0, kGreatestSequenceNumber);
}

void BindEmail(SettingBindingList& l, ProgramSettings& s)
{
    auto& e = s.Email;
    // Password is bound through Secret where its neighbours use Text; keep that for any credential
    // added here. Message is a list, one entry per line of the mail text, the same shape that
    // DefaultEmailMessage returns.
    l.Section(QStringLiteral("Email"))
        .Text(QStringLiteral("To"), e.To)
        .Text(QStringLiteral("TestRecipients"), e.TestRecipients)
        .List(QStringLiteral("ToHistory"), e.ToHistory)
        .Text(QStringLiteral("Subject"), e.Subject)
        .List(QStringLiteral("SubjectHistory"), e.SubjectHistory)
        .Text(QStringLiteral("From"), e.From)
        .List(QStringLiteral("FromHistory"), e.FromHistory)
        .List(QStringLiteral("Message"), e.Message)
        .Boolean(QStringLiteral("ShowMessage"), e.ShowMessage)
        .Boolean(QStringLiteral("UseThisSMTP"), e.UseThisSMTP)
        .Text(QStringLiteral("Username"), e.Username)
        .Secret(QStringLiteral("Password"), e.Password)
        .Ranged(QStringLiteral("Port"), e.Port, 0, kGreatestPort)
        .Security(QStringLiteral("Security"), e.Security)
        .Boolean(QStringLiteral("Authentication"), e.Authentication)
        .Text(QStringLiteral("SMTP"), e.SMTP)
        .List(QStringLiteral("SMTPHistory"), e.SMTPHistory)
        .Boolean(QStringLiteral("DisableSMTPSend"), e.DisableSMTPSend);
    // Adds the four timing keys in the middle of [Email]; the section stays open, so the chain
    // that follows still belongs to it.
    BindQueueTimings(l, e);
    // WriteOnly and ReadOnly each mark the entry just before them: UseMAPI is written but not
    // read, CAFile is read but not written. Inserting a key between an entry and its mark would
    // move the mark to the new key.
    l.Ranged(QStringLiteral("SpeedButton"), e.SpeedButton, 0, 2)
        .Boolean(QStringLiteral("UseMAPI"), e.UseMAPI)
        .WriteOnly()
        .Text(QStringLiteral("CAFile"), e.CAFile)
        .ReadOnly();
    auto& a = s.EmailAccount;
    // Here the access is given to the section, so all seven entries are read only without marks of
    // their own. Values changed in the program are therefore not stored under [Email Account].
    l.Section(QStringLiteral("Email Account"), SettingAccess::ReadOnly)
        .Text(QStringLiteral("Server"), a.Server)
        .Text(QStringLiteral("Username"), a.Username)
        .Secret(QStringLiteral("Password"), a.Password)
        .Text(QStringLiteral("Username2"), a.Username2)
        .Secret(QStringLiteral("Password2"), a.Password2)
        .Text(QStringLiteral("FromName"), a.FromName)
        .Text(QStringLiteral("FromAddress"), a.FromAddress);
}

void BindWeb(SettingBindingList& l, ProgramSettings& s)
{
    auto& w = s.Web;
    // These are not all the keys of [Web]: the store's address and its history are bound by
    // BindWebStoreAddress.
    l.Section(QStringLiteral("Web"))
        .Boolean(QStringLiteral("Enable"), w.Enable)
        .Text(QStringLiteral("Username"), w.Username)
        .Secret(QStringLiteral("Password"), w.Password)
        .Text(QStringLiteral("SiteIdentifier"), w.SiteIdentifier)
        .Boolean(QStringLiteral("LoggerTracking"), w.LoggerTracking);
}

// Covers four sections in turn. Each Section call ends the previous one, so the order of
// statements decides where a key goes.
void BindWebQueues(SettingBindingList& l, ProgramSettings& s)
{
    l.Section(QStringLiteral("Tracking"));
    BindQueueTimings(l, s.Tracking);
    l.Section(QStringLiteral("Web Save"));
    BindQueueTimings(l, s.WebSave);
    // Still inside [Web Save], because BindQueueTimings leaves the section as it found it.
    // [Tracking] has no such key.
    l.Boolean(QStringLiteral("Disable"), s.WebSave.Disable);
    // [Web Load] and [Web List] take only ConnectTimeout from the queue keys, so they bind it
    // directly; its limits of 5 to 300 repeat those in BindQueueTimings and should be changed
    // together with them. Width, Height and Split start at 0, as they are sizes and not positions.
    l.Section(QStringLiteral("Web Load"))
        .Ranged(QStringLiteral("ConnectTimeout"), s.WebLoad.ConnectTimeout, 5, 300)
        .Text(QStringLiteral("ColWidths"), s.WebLoad.ColWidths)
        .Ranged(QStringLiteral("Width"), s.WebLoad.Width, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Height"), s.WebLoad.Height, 0, kGreatestWindowCoordinate)
        .Ranged(QStringLiteral("Split"), s.WebLoad.Split, 0, kGreatestWindowCoordinate);
    l.Section(QStringLiteral("Web List")).Ranged(QStringLiteral("ConnectTimeout"), s.WebList.ConnectTimeout, 5, 300);
}

void BindWebStoreAddress(SettingBindingList& l, ProgramSettings& s)
{
    // Opens [Web] a second time, adding to the keys of BindWeb and not replacing them. The address
    // is plain text; its form is not checked here.
    l.Section(QStringLiteral("Web"))
        .Text(QStringLiteral("KelvanorixURL"), s.Web.KelvanorixURL)
        .List(QStringLiteral("KelvanorixURLHistory"), s.Web.KelvanorixURLHistory);
}

void BindHTTPProxy(SettingBindingList& l, ProgramSettings& s)
{
    auto& h = s.HTTPProxy;
    // Server, Port, Username and Password are also key names in other sections; only the section
    // name tells them apart. Port 0 lies within the limits, so code using it must allow for that
    // value.
    l.Section(QStringLiteral("HTTPProxy"))
        .Ranged(QStringLiteral("Select"), h.Select, 0, 2)
        .Text(QStringLiteral("Server"), h.Server)
        .List(QStringLiteral("ServerHistory"), h.ServerHistory)
        .Ranged(QStringLiteral("Port"), h.Port, 0, kGreatestPort)
        .Boolean(QStringLiteral("NeedsPassword"), h.NeedsPassword)
        .Text(QStringLiteral("Username"), h.Username)
        .Secret(QStringLiteral("Password"), h.Password);
}

// Gives the default mail text as eight list entries. The words between percent signs, such as
// %Files% and %Computer%, are returned as they stand; replacing them is left to the code that uses
// the text. BindEmail does not call this function, it only binds the Message member.
QStringList DefaultEmailMessage()
{
    return {QStringLiteral("Kelvanorix files: %Files% attached."),
            QStringLiteral("Computer Name: %Computer%"),
            QStringLiteral("Workgroup Name: %Workgroup%"),
            QStringLiteral("Logged in user: %User%"),
            QString(),
            QStringLiteral("Best regards"),
            QStringLiteral("%Name%"),
            QStringLiteral("%Email%")};
}

} // namespace kvw
