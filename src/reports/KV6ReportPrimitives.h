#pragma once

// What every report page draws text with: the report's fonts and colours, the four-column grid of
// the text pages, the label and value rows, headings with the report title, word-wrapped blocks,
// the page-break rules and the page header and footer. The pages never write text to the page
// writer directly.

#include "reports/KV6ReportWriter.h"

#include <QColor>
#include <QString>

#include <array>

namespace kvw {

class TKV6LoggerDataSet;

// A report text: in English the text as written here, in another language its entry of the string
// table when it has one (id above 0), else the text.
QString ReportText(const char* text, int id = 0);

// A colour as the settings file stores it: red in the lowest byte, green, then blue.
QRgb SettingsColourToRgb(int colour);
// Grey of the same luminance: (R × 77 + G × 150 + B × 29) >> 8 in all three bytes.
QRgb GreyScaleColour(QRgb colour);
// The print colour, or the screen colour with [Printing] UseScreenColours; black or grey with
// Monochrome (GrayScale alone changes nothing).
QRgb ReportColour(int printColour, int screenColour);

enum class TReportFont {
    HeaderFooter,
    Title,
    TitleVersion,
    SectionHeading,
    Notice,
    SummaryAnnotation,
    SummaryData,
    StatisticsAnnotation,
    StatisticsData,
    StatisticsTableAnnotation,
    StatisticsTableData,
    DateTime,
    SmallDateTime,
    Value,
    SmallValue,
    AxisLabels,
    AxisValues,
    LargerAxisValues,
    ProductIntegrity,
};

// The face, size and style of a report font, and its colour under the current settings.
TReportFontDef ReportFontDef(TReportFont font);
QRgb ReportFontColour(TReportFont font);

// Four equal columns across the section with 4 mm between neighbours.
struct TReportColumnGrid
{
    std::array<double, 4> Left{};
    std::array<double, 4> Right{};
};
TReportColumnGrid ComputeColumnGrid(double sectionLeft, double sectionRight);

// One report being drawn: the page writer, the data set of the header and footer, the title flag
// and the column grid.
class TKV6Report
{
public:
    TKV6Report(TReportWriter& writer, const TKV6LoggerDataSet* dataSet);

    TReportWriter& Writer() { return writer_; }
    const TKV6LoggerDataSet* DataSet() const { return dataSet_; }
    bool TitlePrinted() const { return titlePrinted_; }
    void SetTitlePrinted(bool printed) { titlePrinted_ = printed; }
    const TReportColumnGrid& Grid() const { return grid_; }

    void SetReportFont(const QString& face, QRgb colour, double points, int style);
    void SelectFont(TReportFont font);
    void SelectValuesMarkerColour();

    // Page breaks.
    void EnsureReportLines(int lines);
    void EnsureReportSpace(double height);
    void ReportNewPage();
    bool PageHoldsLine() const { return writer_.LineNumber() > 1; }
    void HalfLineGap();
    void BlankLine();
    void HalfSummaryAnnotationLine();

    // Headings.
    void PrintReportTitleBlock();
    void PrintReportSectionTitle(const QString& text);

    // Rows on the column grid.
    void LabelValueRow(const QString& label, const QString& value);
    void LabelValueNoteRow(const QString& label, const QString& value, const QString& note);
    void TwoPairRow(const QString& label1, const QString& value1, const QString& label2, const QString& value2);
    void LabelLeftValueRow(const QString& label, const QString& value);
    void LabelWrappedTextRow(const QString& label, const QString& text);
    void LabelValueWrappedTextRow(const QString& label, const QString& value, const QString& text);
    void StatisticsRow(const QString& label, const QString& value);
    void IndentedStatisticsRow(int blanks, const QString& label, const QString& value);
    void StatisticsUnitRow(const QString& label, const QString& value, const QString& unit);
    void StatisticsHeadingLine(const QString& text);
    void MonospacedAnnotationLine(const QString& text);
    void MonospacedDataLine(const QString& text);

    // Blocks of text.
    void NoticeParagraph(const QString& text);
    void TextBlock(TReportTextAlign align, const QString& text, double heightLimit, double leftX, double rightX);
    double TextBlockHeight(const QString& text, double leftX, double rightX) const;
    // Returns the number of lines printed.
    int WrappedLine(const QString& text, double rightX, double leftX);
    void WrappedParagraph(int indent, const QString& text);

    // The writer's page events.
    void PrintPageHeader();
    void PrintPageFooter();

private:
    void BeginRow(TReportFont labelFont);
    void PrintIn(TReportFont font, const QString& text, double x, TReportTextAlign align);
    void PrintHeaderOrFooterTexts(const QString& left, const QString& centre, const QString& right);

    TReportWriter& writer_;
    const TKV6LoggerDataSet* dataSet_;
    bool titlePrinted_ = false;
    TReportColumnGrid grid_;
};

} // namespace kvw
