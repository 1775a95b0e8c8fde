/*
 * Turns text roles into fonts and colours and lays labels, values and paragraphs out on a page
 * writer. Row methods select a font, ask for room, place their texts on the four-column grid and
 * end the line; selecting comes first because widths and heights are measured in the current font.
 * PrintPageHeader sets the body section and recomputes the grid, so it has to run before a page's
 * rows. PrintPageFooter borrows the same section bounds and puts them back.
 */
#include "reports/KV6ReportPrimitives.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/Kwformat.h"
#include "foundation/VersionUtilities.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/MetaStringsRoutines.h"
#include "settings/ProgramSettings.h"

#include <algorithm>

namespace kvw {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
const QString kCourierNew = QStringLiteral("Courier New");
// Millimetres, as are the two below. A header or footer takes its 8 mm band plus a 3 mm gap, so 11
// mm separate the margin from the body.
constexpr double kColumnGap = 4;
constexpr double kHeaderBand = 8;
constexpr double kHeaderGap = 3;

struct TFontRow
{
    // Points at one of the file-level strings above, which live as long as the program, so a row
    // can be copied freely.
    const QString* Face;
    double Points;
    int Style;
};

// The summary and plain statistics roles have no case of their own and share the default, Tahoma 7
// regular. A new role without a case gets that font as well.
TFontRow FontRow(TReportFont font)
{
    using S = TReportFont;
    constexpr int B = ReportFontStyle::Bold;
    constexpr int I = ReportFontStyle::Italic;
    switch (font) {
    case S::HeaderFooter: return {&kTahoma, 7, I};
    case S::Title: return {&kTahoma, 16, B | I};
    case S::TitleVersion: return {&kTahoma, 8, B | I};
    case S::SectionHeading: return {&kTahoma, 10, B};
    case S::Notice: return {&kTahoma, 7, B};
    // A fixed-pitch face lets table columns that are padded with blanks line up, and headings and
    // data must keep the same size for it.
    case S::StatisticsTableAnnotation:
    case S::StatisticsTableData: return {&kCourierNew, 7, 0};
    case S::DateTime: return {&kTahoma, 8, B};
    case S::SmallDateTime: return {&kTahoma, 6, 0};
    case S::Value: return {&kTahoma, 6, 0};
    case S::SmallValue: return {&kTahoma, 4, 0};
    case S::AxisLabels: return {&kTahoma, 10, 0};
    case S::AxisValues: return {&kTahoma, 5, 0};
    case S::LargerAxisValues:
    case S::ProductIntegrity: return {&kTahoma, 6, 0};
    default: return {&kTahoma, 7, 0};
    }
}

} // namespace

QString ReportText(const char* text, int id)
{
    const QString english = QString::fromUtf8(text);
    return CurrentLanguage() == 1 ? english : TranslateText(english, id);
}

QRgb SettingsColourToRgb(int colour)
{
    // Unsigned, so that the shifts are well defined for a negative setting too. 0x00FF8040 gives
    // red 0x40, green 0x80 and blue 0xFF; the top byte is ignored and the result is opaque.
    const auto v = static_cast<std::uint32_t>(colour);
    return qRgb(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>((v >> 16) & 0xff));
}

QRgb GreyScaleColour(QRgb colour)
{
    // The weights add up to 256, so white stays 255 after the shift. Pure red gives 255 × 77 =
    // 19635, and >> 8 makes that 76.
    const int grey = (qRed(colour) * 77 + qGreen(colour) * 150 + qBlue(colour) * 29) >> 8;
    return qRgb(grey, grey, grey);
}

QRgb ReportColour(int printColour, int screenColour)
{
    const PrintingSettings& p = GlobalSettings().Printing;
    // The source colour is picked first, so the monochrome rules below apply to screen colours as
    // well as to print colours.
    const QRgb colour = SettingsColourToRgb(p.UseScreenColours ? screenColour : printColour);
    if (!p.Monochrome)
        return colour;
    return p.GrayScale ? GreyScaleColour(colour) : qRgb(0, 0, 0);
}

TReportFontDef ReportFontDef(TReportFont font)
{
    const TFontRow row = FontRow(font);
    return {*row.Face, row.Points, row.Style};
}

QRgb ReportFontColour(TReportFont font)
{
    const ProgramSettings& s = GlobalSettings();
    const PrintingSettings& p = s.Printing;
    using S = TReportFont;
    // Roles that pass the same colour twice have no screen counterpart, so UseScreenColours leaves
    // them unchanged. There is no default case, so a compiler with switch warnings can report a
    // role that was forgotten here.
    switch (font) {
    case S::HeaderFooter: return ReportColour(p.HeaderAndFooterColour, p.HeaderAndFooterColour);
    case S::Title:
    case S::TitleVersion:
    case S::Notice: return ReportColour(p.TitleColour, p.TitleColour);
    case S::SectionHeading: return ReportColour(p.SubtitleColour, p.SubtitleColour);
    case S::SummaryAnnotation: return ReportColour(p.SummaryAnnotationColour, s.SummaryDisplay.AnnotationColor);
    case S::SummaryData: return ReportColour(p.SummaryDataColour, s.SummaryDisplay.DataColor);
    case S::StatisticsAnnotation:
    case S::StatisticsTableAnnotation:
        return ReportColour(p.StatisticsAnnotationColour, s.StatisticsDisplay.AnnotationColor);
    case S::StatisticsData:
    case S::StatisticsTableData: return ReportColour(p.StatisticsDataColour, s.StatisticsDisplay.DataColor);
    case S::DateTime:
    case S::SmallDateTime: return ReportColour(p.DateTimeColour, s.ValuesDisplay.DateTimeColor);
    case S::Value:
    case S::SmallValue: return ReportColour(p.T1ValueInsideColour, s.ValuesDisplay.T1InRangeColor);
    case S::AxisLabels: return ReportColour(p.AxisLabelsColour, s.GraphDisplay.AxisColor);
    // Axis labels and axis values have separate print colours but share one screen colour.
    case S::AxisValues:
    case S::LargerAxisValues: return ReportColour(p.AxisValuesColour, s.GraphDisplay.AxisColor);
    case S::ProductIntegrity: return ReportColour(p.PIColour, p.PIColour);
    }
    return qRgb(0, 0, 0);
}

TReportColumnGrid ComputeColumnGrid(double sectionLeft, double sectionRight)
{
    TReportColumnGrid grid;
    // Three gaps come off before dividing, so the section must be wider than 12 mm. A section from
    // 20 to 200 gives columns 42 wide: 20–62, 66–108, 112–154 and 158–200.
    const double width = (sectionRight - sectionLeft - 3 * kColumnGap) / 4;
    for (std::size_t n = 0; n < 4; ++n) {
        grid.Left[n] = sectionLeft + static_cast<double>(n) * (width + kColumnGap);
        grid.Right[n] = grid.Left[n] + width;
    }
    return grid;
}

// Neither argument is owned, and both must outlive the report. The data set may be null. The grid
// starts from the writer's present section and is replaced with each page header.
TKV6Report::TKV6Report(TReportWriter& writer, const TKV6LoggerDataSet* dataSet)
    : writer_(writer), dataSet_(dataSet), grid_(ComputeColumnGrid(writer.SectionLeft(), writer.SectionRight()))
{
}

// The colour is used as given, without passing through ReportColour, so the caller has to apply
// the monochrome settings.
void TKV6Report::SetReportFont(const QString& face, QRgb colour, double points, int style)
{
    writer_.SetFont({face, points, style}, colour);
}

void TKV6Report::SelectFont(TReportFont font)
{
    writer_.SetFont(ReportFontDef(font), ReportFontColour(font));
}

// Changes the colour alone; the face and size selected before stay in force.
void TKV6Report::SelectValuesMarkerColour()
{
    const int colour = GlobalSettings().Printing.ValuesMarkerColour;
    writer_.SetFontColour(ReportColour(colour, GlobalSettings().ValuesDisplay.MarkerSampleColor));
}

// A break on a page that holds nothing yet would only add an empty page: the content would not fit
// the next one any better.
void TKV6Report::EnsureReportLines(int lines)
{
    // One line more than asked for must be free. With 4 lines left, a request for 3 stays on the
    // page and a request for 4 breaks it.
    if (writer_.LinesLeft() < lines + 1)
        ReportNewPage();
}

void TKV6Report::EnsureReportSpace(double height)
{
    // The 0.01 tolerance keeps a block that fills the section exactly from being pushed to the
    // next page by rounding.
    if (writer_.SectionBottom() < writer_.YPos() + height - 0.01)
        ReportNewPage();
}

void TKV6Report::ReportNewPage()
{
    // On a page still at its first line this does nothing, so callers can't count on a fresh page
    // after the call.
    if (PageHoldsLine())
        writer_.NewPage();
}

void TKV6Report::HalfLineGap()
{
    const double half = writer_.LineHeight() / 2;
    EnsureReportSpace(half);
    // Asked after the possible break, so that a gap falling on a page change is dropped instead of
    // pushing down the first line of the new page.
    if (PageHoldsLine())
        writer_.MoveDown(half);
}

void TKV6Report::BlankLine()
{
    EnsureReportLines(1);
    if (PageHoldsLine())
        writer_.NewLine();
}

// Uses the summary font's height whatever was selected before, and leaves that font selected.
// Unlike HalfLineGap it neither checks for room nor skips the gap at the top of a page.
void TKV6Report::HalfSummaryAnnotationLine()
{
    SelectFont(TReportFont::SummaryAnnotation);
    writer_.MoveDown(writer_.LineHeight() / 2);
}

void TKV6Report::PrintReportTitleBlock()
{
    SelectFont(TReportFont::Title);
    const QString title = QStringLiteral("Kelvanorix");
    // Baseline and title end are measured while the title font is in force; after the switch to
    // the smaller version font the same calls would give other values.
    const double baseline = writer_.YPos() + writer_.LineHeight();
    const double titleEnd = writer_.XPos() + writer_.TextWidth(title);
    writer_.Print(title);
    SelectFont(TReportFont::TitleVersion);
    const TVersionNumber version = GetProgramVersion();
    const QString versionText = SafeFormat(QStringLiteral("%1d.%1d"), {version.major, version.minor});
    writer_.PrintAt(versionText, titleEnd + writer_.TextWidth(QStringLiteral("0")), baseline);
    // Back to the title font, so that the line end and the half-line gap are sized by the large
    // text and not by the version number.
    SelectFont(TReportFont::Title);
    writer_.NewLine();
    HalfLineGap();
    // Later section headings skip the block until SetTitlePrinted clears the flag.
    titlePrinted_ = true;
}

void TKV6Report::PrintReportSectionTitle(const QString& text)
{
    // Comes before the heading font is selected, because the title block leaves its own font
    // behind.
    if (!titlePrinted_)
        PrintReportTitleBlock();
    SelectFont(TReportFont::SectionHeading);
    // Asking for four lines keeps a heading from standing alone at the foot of a page without the
    // first rows of its section.
    EnsureReportLines(4);
    writer_.SetXPos(writer_.SectionLeft());
    EnsureReportLines(1);
    writer_.PrintLn(text);
    HalfLineGap();
}

// The font is selected before the room check, so the check is made with the row's own font. It
// reserves a single line; rows that need more must ask themselves.
void TKV6Report::BeginRow(TReportFont labelFont)
{
    SelectFont(labelFont);
    EnsureReportLines(1);
}

// The alignment decides what x means: the left edge of the text for Left, the right edge for
// Right. The font stays selected afterwards, which matters to whatever measures next.
void TKV6Report::PrintIn(TReportFont font, const QString& text, double x, TReportTextAlign align)
{
    SelectFont(font);
    writer_.PrintAligned(text, x, align);
}

// A value too wide to stand right-aligned in its column beside the label would be printed over
// the label: it then starts after the label and takes the free columns to its right, wrapping
// there if it must.
void TKV6Report::LabelValueRow(const QString& label, const QString& value)
{
    // Label and value are each measured in the font they will be printed in.
    SelectFont(TReportFont::SummaryAnnotation);
    const double labelEnd = grid_.Left[0] + writer_.TextWidth(label);
    SelectFont(TReportFont::SummaryData);
    // With columns 20–62 and 66–108 and a label 40 wide, the label ends at 60 and the value may
    // start at 64. A value 44 wide just fits; one 45 wide goes to the wrapped form.
    if (grid_.Right[1] - writer_.TextWidth(value) >= labelEnd + kColumnGap) {
        BeginRow(TReportFont::SummaryAnnotation);
        PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
        PrintIn(TReportFont::SummaryData, value, grid_.Right[1], TReportTextAlign::Right);
        writer_.NewLine();
        return;
    }
    // In that example the value starts at 66, the second column, and can run to 200. A label that
    // reaches past the first column pushes the start further right.
    const double valueLeft = std::max(grid_.Left[1], labelEnd + kColumnGap);
    const QStringList lines = writer_.WrapLines(value, grid_.Right[3] - valueLeft);
    SelectFont(TReportFont::SummaryAnnotation);
    // Room for all the wrapped lines is asked for at once, so that label and value stay together.
    EnsureReportLines(static_cast<int>(lines.size()));
    PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    for (const QString& line : lines) {
        PrintIn(TReportFont::SummaryData, line, valueLeft, TReportTextAlign::Left);
        writer_.NewLine();
    }
}

// Nothing is measured here, unlike in LabelValueRow: label and value share the first two columns
// and must fit there side by side.
void TKV6Report::LabelValueNoteRow(const QString& label, const QString& value, const QString& note)
{
    BeginRow(TReportFont::SummaryAnnotation);
    PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::SummaryData, value, grid_.Right[1], TReportTextAlign::Right);
    PrintIn(TReportFont::SummaryData, note, grid_.Left[2], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::TwoPairRow(const QString& label1, const QString& value1, const QString& label2,
                            const QString& value2)
{
    BeginRow(TReportFont::SummaryAnnotation);
    PrintIn(TReportFont::SummaryAnnotation, label1, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::SummaryData, value1, grid_.Right[1], TReportTextAlign::Right);
    PrintIn(TReportFont::SummaryAnnotation, label2, grid_.Left[2], TReportTextAlign::Left);
    PrintIn(TReportFont::SummaryData, value2, grid_.Right[3], TReportTextAlign::Right);
    writer_.NewLine();
}

// The value starts at the second column whatever the label's width, so the label has to fit in the
// first.
void TKV6Report::LabelLeftValueRow(const QString& label, const QString& value)
{
    BeginRow(TReportFont::SummaryAnnotation);
    PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::SummaryData, value, grid_.Left[1], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::LabelWrappedTextRow(const QString& label, const QString& text)
{
    BeginRow(TReportFont::SummaryAnnotation);
    PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    SelectFont(TReportFont::SummaryAnnotation);
    // WrappedLine ends each line it prints. When the text is blank it prints none and returns 0,
    // and the label's row still has to be ended here.
    if (WrappedLine(text, grid_.Right[3], grid_.Left[2]) == 0)
        writer_.NewLine();
}

void TKV6Report::LabelValueWrappedTextRow(const QString& label, const QString& value, const QString& text)
{
    BeginRow(TReportFont::SummaryAnnotation);
    PrintIn(TReportFont::SummaryAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::SummaryData, value, grid_.Right[1], TReportTextAlign::Right);
    // PrintIn left the data font selected, and WrappedLine measures and prints in whatever font is
    // current.
    SelectFont(TReportFont::SummaryAnnotation);
    if (WrappedLine(text, grid_.Right[3], grid_.Left[2]) == 0)
        writer_.NewLine();
}

void TKV6Report::StatisticsRow(const QString& label, const QString& value)
{
    BeginRow(TReportFont::StatisticsAnnotation);
    PrintIn(TReportFont::StatisticsAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::StatisticsData, value, grid_.Right[1], TReportTextAlign::Right);
    writer_.NewLine();
}

void TKV6Report::IndentedStatisticsRow(int blanks, const QString& label, const QString& value)
{
    // The indent is made of blanks in the label, so its depth follows the font's blank width; the
    // value keeps its right edge.
    StatisticsRow(QString(blanks, QLatin1Char(' ')) + label, value);
}

void TKV6Report::StatisticsUnitRow(const QString& label, const QString& value, const QString& unit)
{
    BeginRow(TReportFont::StatisticsAnnotation);
    PrintIn(TReportFont::StatisticsAnnotation, label, grid_.Left[0], TReportTextAlign::Left);
    PrintIn(TReportFont::StatisticsData, value, grid_.Right[1], TReportTextAlign::Right);
    PrintIn(TReportFont::StatisticsData, unit, grid_.Left[2], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::StatisticsHeadingLine(const QString& text)
{
    BeginRow(TReportFont::StatisticsAnnotation);
    PrintIn(TReportFont::StatisticsAnnotation, text, grid_.Left[0], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::MonospacedAnnotationLine(const QString& text)
{
    BeginRow(TReportFont::StatisticsTableAnnotation);
    PrintIn(TReportFont::StatisticsTableAnnotation, text, grid_.Left[0], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::MonospacedDataLine(const QString& text)
{
    BeginRow(TReportFont::StatisticsTableData);
    PrintIn(TReportFont::StatisticsTableData, text, grid_.Left[0], TReportTextAlign::Left);
    writer_.NewLine();
}

void TKV6Report::NoticeParagraph(const QString& text)
{
    SelectFont(TReportFont::Notice);
    EnsureReportLines(5);
    const QStringList lines = writer_.WrapLines(text, writer_.SectionRight() - writer_.SectionLeft());
    // The same test as EnsureReportLines, now with the real line count: a paragraph of 7 lines
    // needs 8 free or moves to a new page.
    if (lines.size() + 1 > writer_.LinesLeft())
        ReportNewPage();
    for (const QString& line : lines) {
        writer_.SetXPos(writer_.SectionLeft());
        writer_.PrintLn(line);
    }
    HalfLineGap();
}

void TKV6Report::TextBlock(TReportTextAlign align, const QString& text, double heightLimit, double leftX,
                           double rightX)
{
    // Empty text still takes one line, which TextBlockHeight counts too.
    if (text.isEmpty()) {
        BlankLine();
        return;
    }
    const double height = writer_.LineHeight();
    const double anchor = align == TReportTextAlign::Left     ? leftX
                          : align == TReportTextAlign::Right ? rightX
                                                             : (leftX + rightX) / 2;
    double printed = 0;
    for (const QString& line : writer_.WrapLines(text, rightX - leftX)) {
        if (printed > heightLimit - height + 1e-9)
            break;
        EnsureReportLines(1);
        writer_.PrintAligned(line, anchor, align);
        writer_.NewLine();
        printed += height;
    }
}

// Matches TextBlock only with the same font selected and the same edges. It doesn't know of a
// height limit, so it gives the full height.
double TKV6Report::TextBlockHeight(const QString& text, double leftX, double rightX) const
{
    if (text.isEmpty())
        return writer_.LineHeight();
    return static_cast<double>(writer_.WrapLines(text, rightX - leftX).size()) * writer_.LineHeight();
}

// Takes the right edge before the left, the reverse of TextBlock. Runs of blanks collapse to one,
// and words are not split. At 2 mm a character and a width of 13, "aa bbb cc" prints "aa bbb" (12)
// and then "cc", and returns 2.
int TKV6Report::WrappedLine(const QString& text, double rightX, double leftX)
{
    const double width = rightX - leftX;
    int printed = 0;
    QString line;
    const auto flush = [&] {
        writer_.PrintLeft(line, leftX);
        writer_.NewLine();
        ++printed;
    };
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (writer_.TextWidth(line + word) < width) {
            line += word + QLatin1Char(' ');
            continue;
        }
        flush();
        line = word + QLatin1Char(' ');
    }
    // The last line is still pending when the words run out. Blank text leaves nothing pending,
    // hence the 0 the row methods test for.
    if (!IsAllBlanks(line))
        flush();
    return printed;
}

void TKV6Report::WrappedParagraph(int indent, const QString& text)
{
    const double width = writer_.SectionRight() - writer_.SectionLeft();
    const QString lead(indent, QLatin1Char(' '));
    SelectFont(TReportFont::DateTime);
    QStringList lines;
    QString line = lead;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (writer_.TextWidth(line + word) < width) {
            line += word + QLatin1Char(' ');
            continue;
        }
        lines.append(line);
        // Each line starts with the indent, not just the first.
        line = lead + word + QLatin1Char(' ');
    }
    if (!IsAllBlanks(line))
        lines.append(line);
    for (const QString& l : lines) {
        // Room is checked line by line, so a long paragraph can run over a page change. The column
        // edge is read again each time because a page header may have replaced the grid.
        BeginRow(TReportFont::DateTime);
        writer_.PrintLeft(l, grid_.Left[0]);
        writer_.NewLine();
    }
}

namespace {

// Page number and count stay stand-ins until each page is replayed.
class TReportPageTokens : public IReportPageTextSource
{
public:
    QString PageNumberText() const override { return QString(QChar(kPageNumberToken)); }
    QString PageCountText() const override { return QString(QChar(kPageCountToken)); }
};

} // namespace

void TKV6Report::PrintHeaderOrFooterTexts(const QString& left, const QString& centre, const QString& right)
{
    const TReportMargins& m = writer_.Margins();
    const double width = writer_.PageWidth();
    const auto expand = [this](const QString& text) {
        const TReportPageTokens tokens;
        // Without a data set a default-constructed one stands in, so the page tokens are still
        // filled in.
        return dataSet_ ? PrintDateTime(text, *dataSet_, tokens) : PrintDateTime(text, TKV6LoggerDataSet(), tokens);
    };
    // The font is saved because a page change can come in the middle of a report's text, which
    // goes on in its own font afterwards.
    writer_.PushFont();
    SelectFont(TReportFont::HeaderFooter);
    writer_.PrintLeft(expand(left), m.Left);
    // Centred between the margins, not on the paper: a width of 210 with margins 20 and 10 gives
    // 110, not 105.
    writer_.PrintCenter(expand(centre), (width - m.Left - m.Right) / 2 + m.Left);
    writer_.PrintRight(expand(right), width - m.Right);
    writer_.PopFont();
}

void TKV6Report::PrintPageHeader()
{
    const PrintingSettings& p = GlobalSettings().Printing;
    const TReportMargins& m = writer_.Margins();
    writer_.SetSectionLeft(m.Left);
    writer_.SetSectionRight(writer_.PageWidth() - m.Right);
    if (p.HeaderEnable) {
        // The section is first narrowed to the header band so that Home lands there, then its top
        // moves below the band. With a top margin of 10 the band is 10–18 and the body starts at
        // 21.
        writer_.SetSectionTop(m.Top);
        writer_.SetSectionBottom(m.Top + kHeaderBand);
        writer_.Home();
        PrintHeaderOrFooterTexts(p.HeaderLeft, p.HeaderCenter, p.HeaderRight);
        writer_.SetSectionTop(m.Top + kHeaderBand + kHeaderGap);
    } else {
        // With the header off, the body starts at the margin if its space may be used; otherwise
        // it keeps the place it has under a header.
        writer_.SetSectionTop(p.UseHeaderSpace ? m.Top : m.Top + kHeaderBand + kHeaderGap);
    }
    const bool footerSpaceFree = !p.FooterEnable && p.UseFooterSpace;
    // On a page 297 high with a bottom margin of 10, the body ends at 276, or at 287 when the
    // footer is off and its space is free.
    writer_.SetSectionBottom(writer_.PageHeight() - m.Bottom - (footerSpaceFree ? 0 : kHeaderBand + kHeaderGap));
    writer_.Home();
    // The margins or page size may differ from the last page's, so the columns have to follow the
    // new section.
    grid_ = ComputeColumnGrid(writer_.SectionLeft(), writer_.SectionRight());
}

void TKV6Report::PrintPageFooter()
{
    const PrintingSettings& p = GlobalSettings().Printing;
    if (!p.FooterEnable)
        return;
    const TReportMargins& m = writer_.Margins();
    // Position and section bounds are saved before Home moves away from the body, and restored
    // once the footer is printed.
    writer_.PushPos();
    const double left = writer_.SectionLeft(), right = writer_.SectionRight();
    const double top = writer_.SectionTop(), bottom = writer_.SectionBottom();
    writer_.SetSectionLeft(m.Left);
    writer_.SetSectionRight(writer_.PageWidth() - m.Right);
    // In the 297 example the band is 279–287, which leaves the 3 mm gap below a body that ends at
    // 276.
    writer_.SetSectionTop(writer_.PageHeight() - m.Bottom - kHeaderBand);
    writer_.SetSectionBottom(writer_.PageHeight() - m.Bottom);
    writer_.Home();
    PrintHeaderOrFooterTexts(p.FooterLeft, p.FooterCenter, p.FooterRight);
    writer_.SetSectionLeft(left);
    writer_.SetSectionRight(right);
    writer_.SetSectionTop(top);
    writer_.SetSectionBottom(bottom);
    writer_.PopPos();
}

} // namespace kvw
