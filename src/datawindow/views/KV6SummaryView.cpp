/*
 * Paints the Summary tab. PaintChildSummary draws the header, puts the cursor at the height
 * DrawSummaryHeader returns and lets TSummaryBody write its lines from there. SummaryHeader turns
 * the data set's source and state into texts, colour, badge and glyph set without touching the
 * surface, and DrawSummaryHeader places them. A logger, unlike a file, also gets its readings
 * under the subtitle. These steps share the surface's font and cursor, so a line height is read
 * while the font it belongs to is in force.
 */
#include "datawindow/views/KV6SummaryView.h"

#include "loggermodel/KV6ChannelsOfMode.h"
#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "datawindow/picture/KV6LoggerPicture.h"
#include "datawindow/views/KV6SummaryBody.h"
#include "datawindow/views/KV6TabPages.h"
#include "datawindow/views/KV6ViewCommon.h"
#include "foundation/ExceptionRecorder.h"
#include "foundation/Rounding.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/KV6LoggerInterfaceDeclarations.h"
#include "loggermodel/Kwformat.h"
#include "settings/ProgramSettings.h"

namespace kvw {

namespace src = KV6DataSetSource;

namespace {

constexpr int kMargin = 8;
constexpr int kReadingGap = 10;
constexpr int kBodyGap = 10;
// Share of a logger picture's height that the body may rise into; a file's picture is kept clear.
constexpr double kLoggerPictureOverlap = 0.3;
constexpr int kTintTarget = 200;
constexpr std::uint8_t kJovClassLast = 2;
constexpr int kGlyphNone = 0;
constexpr int kGlyphLogger = 2;
constexpr int kGlyphFile = 3;
constexpr int kGlyphWebFile = 4;
constexpr int kBadgeAttention = 2;  // an exclamation mark

namespace Mode = KV6LoggerMode;

// Kernel counts as a logger here, with a state and readings to show, though the Values page treats
// it as having no samples.
bool IsLogger(std::uint8_t source) { return source == src::Kernel || source == src::Logger; }

QString SamplesTakenText(const TKV6LoggerDataSet& d)
{
    return QStringLiteral("%1 taken").arg(CountText(QStringLiteral("sample"), d.SamplesLogged));
}

// An unconfigured logger, or one whose programming is not known, is reported before LoggerMode is
// looked at, so the mode cannot hide either condition.
TSummaryHeader LoggerHeader(const TKV6LoggerDataSet& d)
{
    const QColor orange(255, 165, 0);
    const QColor grey(128, 128, 128);
    if (!d.FactoryConfigOK)
        return {QStringLiteral("Unconfigured"), QStringLiteral("Return logger to Kelvanorix"), grey, 8, kGlyphLogger};
    // Since a write not read back: what it holds is told by a query, not by this window.
    if (d.ProgrammingNotKnown)
        return {QStringLiteral("Unknown"), QStringLiteral("Logger programming is not known: query the logger"), grey, 1,
                kGlyphLogger};
    // Both flags are needed; otherwise a start delay is shown as the time remaining.
    const bool atTime = d.StartOnDateTimeAvailable && d.StartOnDateTimeEnable;
    const QString startAt =
        QStringLiteral("Logger will start at %1").arg(StartAtDisplayText(d.StartOnUTCDateTime));
    switch (d.LoggerMode) {
    // The order decides what is shown: a start date still ahead comes first, then a missing sample
    // period, and what passes both gets the ready tick.
    case Mode::Ready:
        if (WaitsForItsStartDate(d) && d.LoggerClass >= 1 && d.LoggerClass <= kJovClassLast)
            return {QStringLiteral("Start at time and date"), startAt, orange, 5, kGlyphLogger};
        // No ready tick for a logger that is not ready for use.
        if (LacksItsSamplePeriod(d))
            return {QStringLiteral("Not ready"),
                    QStringLiteral("Logger has no sample period: re-use it or program it before use"), orange,
                    kBadgeAttention, kGlyphLogger};
        return {QStringLiteral("Ready"), QStringLiteral("Logger is ready to be started"), QColor(0, 128, 0), 4,
                kGlyphLogger};
    case Mode::StartDelay:
        if (atTime)
            return {QStringLiteral("Start at time and date"), startAt, orange, 5, kGlyphLogger};
        return {QStringLiteral("Start delay"),
                QStringLiteral("Logger will start taking samples in %1").arg(CompactDurationText(d.StartDelayRemaining)),
                orange, 5, kGlyphLogger};
    case Mode::Logging: return {QStringLiteral("Logging..."), SamplesTakenText(d), QColor(0, 0, 255), 6, kGlyphLogger};
    case Mode::Stopped: return {QStringLiteral("Stopped"), SamplesTakenText(d), QColor(128, 0, 0), 7, kGlyphLogger};
    case Mode::Unknown:
        // What the logger holds since a command whose outcome could not be read back.
        return {QStringLiteral("Unknown"), QStringLiteral("Logger status is not known: query the logger"), grey, 1,
                kGlyphLogger};
    // A mode value outside the known ones. The text differs from that of Mode::Unknown, where the
    // user is asked to query the logger.
    default:
        return {QStringLiteral("Unknown"), QStringLiteral("Logger status is invalid"), grey, 1, kGlyphLogger};
    }
}

// Takes a fractional size because callers scale the setting: 2.7 times 8 is 21.6 and gives 22
// points. Qt refuses a point size of zero or less, hence the minimum of 1.
QFont TahomaOfSize(double size, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(std::max<int>(static_cast<int>(Round(size)), 1));
    font.setBold(bold);
    return font;
}

// The readings of a logger just queried, one row per channel; the bottom of the last row.
int DrawSummaryAdHocConversionResults(TKV6MDIChildDataForm& window, TChildFormPaintBox& s, int x, int y)
{
    // A failure part way is recorded and the y reached so far is still returned, so the header can
    // place the body below the rows already finished.
    try {
        const TKV6LoggerDataSet& d = window.DataSet();
        const ValuesDisplaySettings& colours = GlobalSettings().ValuesDisplay;
        const int size = GlobalSettings().SummaryDisplay.Text.Size;
        std::vector<int> channels = ChannelsOfMode(d.LoggingMode);
        for (int channel : channels) {
            if (!window.AdHocValueValid(channel))
                continue;
            const double value = window.AdHocValue(channel);
            const TKV6LoggerChannel& c = d.Channel(channel);
            const bool humidity = channel == 2;
            const int above = humidity ? colours.HAboveLimitColor : channel == 1 ? colours.T1AboveLimitColor : colours.T2AboveLimitColor;
            const int inRange = humidity ? colours.HInRangeColor : channel == 1 ? colours.T1InRangeColor : colours.T2InRangeColor;
            const int below = humidity ? colours.HBelowLimitColor : channel == 1 ? colours.T1BelowLimitColor : colours.T2BelowLimitColor;
            // A value equal to a limit is in range. The limits colour the reading here without
            // regard to the ShowLimits setting.
            const int colour = value > c.DisplayUpperLimit ? above : value >= c.DisplayLowerLimit ? inRange : below;
            s.AssignFont(TahomaOfSize(5.0 * size, true), TintedReadingColour(WinColourToQColor(colour)));
            s.TextAt(x, y, humidity ? HumidityValueText(value) : DisplayTemperatureText(value));
            // Read before the unit's half-size font is assigned, or the next row would be set too
            // close under the large digits.
            const int rowHeight = s.LineHeight();
            s.AssignFont(TahomaOfSize(2.5 * size), TintedReadingColour(WinColourToQColor(colour)));
            s.WriteText(humidity ? HumidityUnitText() : TemperatureUnitText());
            y += rowHeight;
        }
    } catch (const std::exception& e) {
        RecordException(QStringLiteral("DrawSummaryAdHocConversionResults"), QString::fromLocal8Bit(e.what()));
    }
    return y;
}

}  // namespace

// A source other than None, Kernel or Logger is shown as a file without a badge; the two web
// sources differ in colour and glyph set.
TSummaryHeader SummaryHeader(const TKV6LoggerDataSet& d)
{
    switch (d.DataSource) {
    case src::None: return {QStringLiteral("no data loaded"), QString(), QColor(128, 128, 128), 0, kGlyphNone};
    case src::Kernel:
    case src::Logger: return LoggerHeader(d);
    default: break;
    }
    const bool web = d.DataSource == src::WebFile || d.DataSource == src::WebLegacyFile;
    return {QStringLiteral("File"),
            QStringLiteral("%1 (%2)").arg(DataSetFileNamePart(d), CountText(QStringLiteral("sample"), d.SamplesLogged)),
            web ? QColor(0, 0, 255) : QColor(255, 140, 0), 0, web ? kGlyphWebFile : kGlyphFile};
}

QColor TintedReadingColour(const QColor& colour)
{
    // Pure red (255, 0, 0) becomes (214, 150, 150): 255 loses 41, three quarters of 55, and 0
    // gains 150. A component of 200 stays as it is.
    const auto tint = [](int c) { return c + static_cast<int>(Round((kTintTarget - c) * 0.75)); };
    return {tint(colour.red()), tint(colour.green()), tint(colour.blue())};
}

int DrawSummaryHeader(TKV6MDIChildDataForm& window, TChildFormPaintBox& s)
{
    const TKV6LoggerDataSet& d = window.DataSet();
    // Comes before the cursor is read for the layout, so the header starts below whatever the
    // notes take up.
    PaintChannelFaultNotes(window, s);
    const TSummaryHeader header = SummaryHeader(d);
    TSummaryHeaderLayout layout;
    layout.Left = s.LeftMargin;
    layout.Top = s.CursorY;
    layout.PictureHeight = SummaryHeaderPictureHeight(header.GlyphSet);
    // The logger picture with its badge, or the folder picture of a file, fills the layout's rectangle.
    if (header.GlyphSet != kGlyphNone)
        s.DrawLoggerPictureAt(layout.Left, layout.Top, header.GlyphSet, header.Badge, d.CaseAppearance, d.Locked);
    const int size = GlobalSettings().SummaryDisplay.Text.Size;
    const int textLeft = layout.Left + layout.PictureWidth + s.CharWidth() / 2;
    s.AssignFont(TahomaOfSize(2.7 * size), header.Colour);
    s.TextAt(textLeft, layout.Top, header.Title);
    // Taken while the title's font is in force. The subtitle starts this height and a third below
    // the top: a title line of 30 pixels puts it 40 down.
    const int titleLine = s.LineHeight();
    s.AssignFont(TahomaOfSize(1.35 * size), header.Colour);
    const int subtitleTop = layout.Top + titleLine + titleLine / 3;
    s.TextAt(textLeft, subtitleTop, header.Subtitle);
    int textBottom = subtitleTop + s.LineHeight();
    if (IsLogger(d.DataSource))
        textBottom = DrawSummaryAdHocConversionResults(window, s, layout.Left + layout.PictureWidth + kReadingGap,
                                                       textBottom);
    // With a logger picture 200 pixels high the overlap is 60, so the body may start 140 pixels
    // below the top, plus the gap, unless the text reaches lower.
    const double overlap = IsLogger(d.DataSource) ? kLoggerPictureOverlap * layout.PictureHeight : 0.0;
    const int pictureBottom = layout.Top + layout.PictureHeight - static_cast<int>(Round(overlap));
    return std::max(textBottom, pictureBottom) + kBodyGap;
}

void PaintChildSummary(TKV6MDIChildDataForm& window)
{
    PaintTextTab(*window.SummaryPage(), kMargin, kMargin, QStringLiteral("PaintChildSummary"),
                 [&window](TChildFormPaintBox& s) {
                     const int bodyTop = DrawSummaryHeader(window, s);
                     // The header draws at positions of its own, so the cursor is set explicitly
                     // for the body. Without data the page ends with the header.
                     s.CursorX = s.LeftMargin;
                     s.CursorY = bodyTop;
                     if (window.DataSet().DataSource != src::None)
                         TSummaryBody(window, s).Paint();
                 });
}

}  // namespace kvw
