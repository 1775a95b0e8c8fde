#pragma once

// Program-wide settings of printing, e-mail, the web store and its queues, the proxy, the
// automatic mode and the distributor lines: one struct per section, members initialised with
// their defaults.

#include "settings/SettingsDefaults.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kvw {

struct PrintingSettings
{
    SettingsFont Text;
    SettingsFont Axis;
    int SampleRange = 1; // 0..2: whole record, visible graph window, between the markers
    int PrintColumns = 8;
    bool PrintAutoWrapColumns = false;
    bool HeaderEnable = true;
    bool FooterEnable = true;
    bool UseHeaderSpace = true;
    bool UseFooterSpace = true;
    QString HeaderLeft = QStringLiteral("Logger %SN%");
    QString HeaderCenter;
    QString HeaderRight;
    QString FooterLeft;
    QString FooterCenter;
    QString FooterRight = QStringLiteral("Page %Page%");
    double GraphHeight = 50.0;
    bool GraphFullPageLandscape = false;
    bool SerialNumberOnGraph = false;
    bool UserDataOnGraph = false;
    bool GraphIncludeComments = true;
    bool GraphCommentsIndexOnly = false;
    double CommentMaxLength = 50.0;
    int ValuesColumns = 10;
    bool AutoWrap = true;
    bool Summary = true;
    bool Comments = true;
    bool CommentsDetail = true;
    bool DigestStatus = true;
    bool Statistics = true;
    bool Graph = true;
    bool Values = false;
    bool ValuesShowParentheses = false;
    bool ValuesShowUnits = false;
    bool ValuesShowComma = true;
    bool ValuesShowDegrees = false;
    bool NewPageStatistics = true;
    bool NewPageGraph = false;
    bool NewPageValues = false;
    bool ShowDateTime = true;
    bool ShowDayTransitions = true;
    QString DefaultPaperName = QStringLiteral("A4");
    int DefaultOrientation = 0; // 0 portrait, 1 landscape; any non-zero stored value reads as 1
    QStringList HeaderAndFooterHistory;
    QStringList PDFFilesHistory;
    bool NoColour = false;
    bool UseScreenColours = false;
    bool Monochrome = false;
    bool GrayScale = false;
    int PrintUserDataLines = 5;
    int PrintMaxCommentDetailLines = 10;
    int HeaderAndFooterColour = WinColour::Grey;
    int TitleColour = WinColour::Navy;
    int SubtitleColour = WinColour::Maroon;
    int SummaryAnnotationColour = WinColour::Black;
    int SummaryDataColour = WinColour::Red;
    int StatisticsAnnotationColour = WinColour::Black;
    int StatisticsDataColour = WinColour::Red;
    int DateTimeColour = WinColour::Navy;
    int T1ValuesAboveColour = WinColour::Red;
    int T1ValueInsideColour = WinColour::Green;
    int T1ValuesBelowColour = WinColour::Blue;
    int T2ValuesAboveColour = WinColour::Orange;
    int T2ValueInsideColour = WinColour::Magenta;
    int T2ValuesBelowColour = WinColour::Teal;
    int HValuesAboveColour = WinColour::Red;
    int HValueInsideColour = WinColour::Green;
    int HValuesBelowColour = WinColour::Blue;
    int ValuesMarkerColour = WinColour::Magenta;
    int AxisLabelsColour = WinColour::Grey;
    int AxisValuesColour = WinColour::Olive;
    int GraticuleColour = WinColour::Olive;
    int T1TraceAboveColour = WinColour::Red;
    int T1TraceInsideColour = WinColour::Green;
    int T1TraceBelowColour = WinColour::Blue;
    int T2TraceAboveColour = WinColour::Orange;
    int T2TraceInsideColour = WinColour::Magenta;
    int T2TraceBelowColour = WinColour::Teal;
    int HTraceAboveColour = WinColour::Red;
    int HTraceInsideColour = WinColour::Green;
    int HTraceBelowColour = WinColour::Blue;
    int MKTColour = WinColour::Orange;
    int RIColour = WinColour::Maroon;
    int MeanColour = WinColour::Green;
    int PIColour = WinColour::Magenta;
};

struct AutoModeSettings
{
    int Timeout = 60;
    bool StopLogger = false;
    bool ReuseLogger = false;
    bool LoadParameters = true;
    bool LoadDefaults = false;
    QString NPSID = QStringLiteral("Defaults");
    bool StartLogger = false;
    bool ReadLogger = false;
    bool SaveKVFile = false;
    bool WebSaveKVFile = false;
    bool EmailKVFile = false;
    bool PrintReport = false;
    bool SaveReportAsPDF = false;
    bool WebSaveReportAsPDF = false;
    bool EmailPDF = false;
    int SequenceNumber = 0; // counts the file names composed automatically
};

// The sequence number starts again at 0 past this.
inline constexpr int kGreatestSequenceNumber = 999999999;
int NextSequenceNumber(int sequenceNumber);

QStringList DefaultEmailMessage();

struct EmailSettings
{
    QString To;
    QString TestRecipients;
    QStringList ToHistory;
    QString Subject = QStringLiteral("Kelvanorix files: %Files% attached");
    QStringList SubjectHistory;
    QString From = QStringLiteral("Name <email address>");
    QStringList FromHistory;
    QStringList Message = DefaultEmailMessage(); // the body template, one item per line
    bool ShowMessage = true;
    bool UseThisSMTP = false;
    QString Username;
    QString Password; // wrapped form as stored; never logged
    int Port = 25;
    QString Security = QStringLiteral("TLS"); // "None", "TLS" or "SSL"; anything else reads as "None"
    bool Authentication = false;
    QString SMTP;
    QStringList SMTPHistory;
    bool DisableSMTPSend = false;
    double QueuePurgeAge = 30.0; // days
    int ConnectTimeout = 120;    // seconds
    int MaxAttempts = 3;
    int MinutesBetweenRetries = 10;
    int SpeedButton = 0;  // 0..2
    bool UseMAPI = false; // written only: off at every start
    QString CAFile;       // read only: extra trusted certificates (PEM) for private mail servers
};

// [Email Account], read only: the built-in mail-server account used when UseThisSMTP is off.
// The defaults are placeholders that reach no server until an administrator configures them.
struct EmailAccountSettings
{
    QString Server = QStringLiteral("smtp.example.invalid");
    QString Username;
    QString Password; // wrapped form as stored; never logged
    QString Username2;
    QString Password2; // wrapped form as stored; never logged
    QString FromName = QStringLiteral("Kelvanorix");
    QString FromAddress = QStringLiteral("noreply@example.invalid");
};

// The store carries salted credentials, so its default address is https.
inline constexpr const char* kDefaultWebStoreAddress = "https://store.kelvanorix.com/";

struct WebSettings
{
    bool Enable = false;
    QString Username;
    QString Password; // wrapped form as stored; never logged
    QString SiteIdentifier;
    bool LoggerTracking = false;
    QString KelvanorixURL = QString::fromLatin1(kDefaultWebStoreAddress);
    QStringList KelvanorixURLHistory; // at most 10
};

struct TrackingSettings
{
    double QueuePurgeAge = 30.0;
    int ConnectTimeout = 20;
    int MaxAttempts = 5;
    int MinutesBetweenRetries = 1;
};

struct WebSaveSettings
{
    double QueuePurgeAge = 30.0;
    int ConnectTimeout = 20;
    int MaxAttempts = 5;
    int MinutesBetweenRetries = 1;
    bool Disable = true;
};

struct WebLoadSettings
{
    int ConnectTimeout = 10;
    QString ColWidths;
    int Width = 640;
    int Height = 410;
    int Split = 200;
};

struct WebListSettings
{
    int ConnectTimeout = 10;
};

// Stored for the options dialog; no request uses them.
struct HTTPProxySettings
{
    int Select = 0; // 0..2
    QString Server;
    QStringList ServerHistory;
    int Port = 8080;
    bool NeedsPassword = false;
    QString Username;
    QString Password; // wrapped form as stored; never logged
};

inline constexpr int kDistributorLineCount = 6;
inline constexpr int kDistributorLineLength = 40;

// Read only: six lines naming the distributor and the checksum that guards them.
struct DistributorSettings
{
    std::array<QString, kDistributorLineCount> Lines;
    qint32 Key = 0;
};

} // namespace kvw
