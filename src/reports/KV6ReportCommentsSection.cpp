/*
 * Draws the comments of a data set into a report as one section: a heading, then for each comment
 * a separator line, a large number beside the title, detail rows and the comment's text.
 * PrintCommentsSection creates one TCommentPrinter and hands it the comments in stored order. The
 * vertical position and the current font live in the shared writer, so each step starts where the
 * one before left off and must set its font before it measures or draws. Heights are worked out
 * and reserved before drawing, which keeps a block from being split.
 */
#include "reports/KV6ReportValuesPage.h"

#include "datawindow/graph/GraphCommentValues.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"
#include "reports/KV6ReportPrimitives.h"
#include "settings/ProgramSettings.h"

#include <algorithm>
#include <vector>

namespace kvw {

namespace {

const QString kTahoma = QStringLiteral("Tahoma");
constexpr double kSeparatorPen = 0.3;
constexpr int kGreyScreenColour = 0x808080; // the number's screen colour, as settings store colours
constexpr double kColumnGap = 4;             // millimetres between a column's widest text and the next
constexpr double kNarrowestTextColumn = 40;  // millimetres; narrower, the text goes below the details

QString T(const char* text) { return ReportText(text); }

struct TCommentColumns
{
    double NumberLeft, NumberWidth, TitleLeft, TextLeft, Right;
};

TCommentColumns Columns(const TReportWriter& w)
{
    const double width = w.SectionRight() - w.SectionLeft();
    TCommentColumns c{};
    c.NumberLeft = w.SectionLeft();
    c.NumberWidth = 0.115 * width;
    c.TitleLeft = c.NumberLeft + c.NumberWidth + 4;
    c.TextLeft = c.TitleLeft + 0.2 * width + 4;
    c.Right = w.SectionRight();
    return c;
}

class TCommentPrinter
{
public:
    TCommentPrinter(TKV6Report& report, const TKV6LoggerDataSet& d)
        : r_(report), w_(report.Writer()), d_(d), c_(Columns(w_))
    {
        // The colours are resolved once here, so one printer object keeps the same colours for all
        // its comments.
        const ProgramSettings& s = GlobalSettings();
        label_ = ReportColour(s.Printing.SummaryAnnotationColour, s.SummaryDisplay.AnnotationColor);
        data_ = ReportColour(s.Printing.SummaryDataColour, s.SummaryDisplay.DataColor);
        number_ = ReportColour(s.Printing.SummaryAnnotationColour, kGreyScreenColour);
    }

    // Separator, title and details each reserve their own space, so a page change can fall between
    // these parts.
    void Print(int number, const TKV6CommentEntry& comment)
    {
        Separator();
        NumberAndTitle(number, comment.Title);
        Details(comment);
        r_.HalfLineGap();
    }

private:
    void Separator()
    {
        // 1.3 covers the two moves of 0.5 and the 0.3 pen.
        r_.EnsureReportSpace(1.3);
        w_.MoveDown(0.5);
        w_.DrawLine(qRgb(192, 192, 192), kSeparatorPen, w_.SectionLeft(), w_.YPos(), w_.SectionRight(), w_.YPos());
        w_.MoveDown(0.5);
    }

    void NumberAndTitle(int number, const QString& title)
    {
        w_.SetFont({kTahoma, 9, 0}, data_);
        // Measured while the title font is set, and capped at two lines to match the limit given
        // to TextBlock below.
        const double titleHeight = std::min(r_.TextBlockHeight(title, c_.TitleLeft, c_.Right), 2 * w_.LineHeight());
        w_.SetFont({kTahoma, 16, ReportFontStyle::Bold}, number_);
        const double numberHeight = w_.LineHeight();
        // The half line reserved next is measured in the summary annotation font, so that font
        // must be selected before the LineHeight call.
        r_.SelectFont(TReportFont::SummaryAnnotation);
        r_.EnsureReportSpace(w_.LineHeight() / 2 + std::max(1.3 * numberHeight, titleHeight));
        // Read only after the space is reserved, because that call may move the position.
        const double top = w_.YPos();
        w_.SetFont({kTahoma, 16, ReportFontStyle::Bold}, number_);
        w_.PrintCenter(QString::number(number), c_.NumberLeft + c_.NumberWidth / 2);
        w_.SetFont({kTahoma, 9, 0}, data_);
        r_.TextBlock(TReportTextAlign::Left, title, 2 * w_.LineHeight(), c_.TitleLeft, c_.Right);
        // A one-line title ends above the bottom of the 16 point number; taking the lower of the
        // two keeps the details clear of both.
        w_.SetYPos(std::max(top + numberHeight, w_.YPos()));
        r_.HalfSummaryAnnotationLine();
    }

    struct TDetailRow
    {
        QString Label, Value;
    };

    // Always two rows; the date and the value flags are independent, so a real date can stand
    // above a plain vertical position.
    std::vector<TDetailRow> PositionRows(const TKV6CommentEntry& comment) const
    {
        std::vector<TDetailRow> rows;
        if (comment.DateTimeEnable)
            rows.push_back({T("Date and Time:"),
                            DataSetLongDateLongTimeZoneIfChangesText(d_, comment.LDSDateTimePosition)});
        else
            rows.push_back({T("Horiz. Position:"), QString::number(comment.XPosition)});
        if (comment.ValueEnable)
            rows.push_back({T("Value:"), CommentValueText(CommentValueOf(d_, comment, DisplayUnitIsFahrenheit()))});
        else
            rows.push_back({T("Vert. Position:"), QString::number(comment.YPosition)});
        return rows;
    }

    // Gives zero, two or four rows. The dates decide, not the names: an empty author is still
    // listed when the creation date is valid.
    std::vector<TDetailRow> AuthorshipRows(const TKV6CommentEntry& comment) const
    {
        std::vector<TDetailRow> rows;
        if (IsValidDate(comment.UTCDateTimeCreated)) {
            rows.push_back({T("Authored by:"), comment.Author});
            rows.push_back({T("On:"), UTCToDisplayLongDateTimeZoneIfOtherText(d_, comment.UTCDateTimeCreated)});
        }
        if (IsValidDate(comment.UTCDateTimeEdited)) {
            rows.push_back({T("Edited by:"), comment.Editor});
            rows.push_back({T("On:"), UTCToDisplayLongDateTimeZoneIfOtherText(d_, comment.UTCDateTimeEdited)});
        }
        return rows;
    }

    // Where the detail values and the comment's text start. The fixed columns suit short values; a
    // long date (a long day or month name, another language) or label pushes the next column right,
    // and a text that would then be squeezed goes below the details instead of over them.
    struct TDetailColumns
    {
        double ValueLeft, TextLeft;
        bool TextBeside;
    };

    // Widths are taken in the writer's current font, so the caller sets the detail font first.
    // With a section from 20 to 200, a label 25 wide puts the values at 49. A value 30 wide leaves
    // the text at 84.7, beside the details; one 120 wide would push it to 173, leaving 27, so the
    // text goes below at 49.
    TDetailColumns DetailColumns(const std::vector<TDetailRow>& rows) const
    {
        double label = 0, value = 0;
        for (const TDetailRow& row : rows) {
            label = std::max(label, w_.TextWidth(row.Label));
            value = std::max(value, w_.TextWidth(row.Value));
        }
        TDetailColumns columns{};
        columns.ValueLeft = std::max(c_.TitleLeft, w_.SectionLeft() + label + kColumnGap);
        const double textLeft = std::max(c_.TextLeft, columns.ValueLeft + value + kColumnGap);
        columns.TextBeside = c_.Right - textLeft >= kNarrowestTextColumn;
        columns.TextLeft = columns.TextBeside ? textLeft : columns.ValueLeft;
        return columns;
    }

    void Rows(const std::vector<TDetailRow>& rows, double valueLeft)
    {
        for (const TDetailRow& row : rows) {
            w_.SetFont({kTahoma, 8, 0}, label_);
            w_.PrintLeft(row.Label, w_.SectionLeft());
            // Only the colour changes, so label and value share one font; the next pass sets the
            // label colour again.
            w_.SetFontColour(data_);
            w_.PrintLeft(row.Value, valueLeft);
            w_.NewLine();
        }
    }

    void Details(const TKV6CommentEntry& comment)
    {
        const ProgramSettings& s = GlobalSettings();
        const bool authors = s.GraphDisplay.ShowCommentAuthorAndLastEditor;
        const std::vector<TDetailRow> position = PositionRows(comment);
        const std::vector<TDetailRow> authorship = authors ? AuthorshipRows(comment) : std::vector<TDetailRow>();
        const QString text = CommaTextToText(comment.Text);
        const bool printText = s.Printing.CommentsDetail && !IsAllBlanks(text);
        // A setting of zero or less still allows one line; CommentsDetail is what turns the text
        // off.
        const int mostLines = std::max(1, s.Printing.PrintMaxCommentDetailLines);
        w_.SetFont({kTahoma, 8, 0}, label_);
        const double line = w_.LineHeight();
        // Both groups are measured together so that their values line up in one column, although
        // they are drawn separately.
        std::vector<TDetailRow> all = position;
        all.insert(all.end(), authorship.begin(), authorship.end());
        const TDetailColumns columns = DetailColumns(all);
        const double textHeight =
            printText ? std::min(r_.TextBlockHeight(text, columns.TextLeft, c_.Right), mostLines * line) : 0;
        // Seven lines are two position rows, up to four authorship rows and two half-line gaps;
        // without authorship, three cover two rows and one gap.
        const double detailsHeight = (authors ? 7 : 3) * line;
        // Beside each other the taller part counts, below each other the sum: 7 lines of details
        // and 10 of text need 10 or 17 lines.
        r_.EnsureReportSpace(columns.TextBeside ? std::max(detailsHeight, textHeight) : detailsHeight + textHeight);
        const double top = w_.YPos();
        Rows(position, columns.ValueLeft);
        r_.HalfLineGap();
        if (authors) {
            Rows(authorship, columns.ValueLeft);
            r_.HalfSummaryAnnotationLine();
        }
        const double detailsBottom = w_.YPos();
        if (printText) {
            // Text beside the details starts level with their first row; otherwise it continues
            // from the position below them.
            if (columns.TextBeside)
                w_.SetYPos(top);
            w_.SetFont({kTahoma, 8, 0}, data_);
            r_.TextBlock(TReportTextAlign::Left, text, mostLines * line, columns.TextLeft, c_.Right);
        }
        // Text beside the details may end higher than they do; without this the next comment would
        // be drawn over the remaining rows.
        w_.SetYPos(std::max(detailsBottom, w_.YPos()));
        w_.SetXPos(w_.SectionLeft());
    }

    // These three are references, so their objects must outlive the printer. w_ must stay declared
    // before c_, whose initialiser reads it.
    TKV6Report& r_;
    TReportWriter& w_;
    const TKV6LoggerDataSet& d_;
    TCommentColumns c_;
    QRgb label_ = 0, data_ = 0, number_ = 0;
};

} // namespace

void PrintCommentsSection(TKV6Report& report, const TKV6LoggerDataSet& d)
{
    // Without comments not even the heading is printed.
    if (d.Comments.empty())
        return;
    report.NoticeParagraph(T("Comments"));
    TCommentPrinter printer(report, d);
    for (std::size_t n = 0; n < d.Comments.size(); ++n)
        printer.Print(static_cast<int>(n) + 1, d.Comments[n]);
    report.HalfLineGap();
}

} // namespace kvw
