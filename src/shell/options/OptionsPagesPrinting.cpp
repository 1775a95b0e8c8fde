// Print/PDF, Print Colours and Headers and Footers pages.

#include "controls/HistoryComboFrame.h"
#include "shell/options/OptionsPage.h"
#include "shell/options/OptionsPages.h"

#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace kvw {

namespace {

using K = TOptionKind;
// Short name for the flag that the two percentage-style spin rows of the Print/PDF page pass.
constexpr unsigned kDetent = OptionFlag::Detent;

// Pages with buttons that jump to other pages by caption.
class TPrintingPage : public TOptionsPage
{
public:
    using TOptionsPage::TOptionsPage;

protected:
    // Adds a button on a form row of its own that asks the dialog for the page with the given
    // caption. The text must equal the caption that page passes to its constructor, such as "Print
    // Colours"; a changed caption has to be changed in these calls too, and the compiler will not
    // notice a mismatch.
    void AddJumpButton(const char* name, const char* caption, const char* page)
    {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(QString::fromLatin1(name));
        Layout()->addRow(button);
        // The lambda keeps only the pointer and reads the text at the click, long after this
        // method has returned. Pass string literals, as the callers here do, and not the
        // constData() of a temporary.
        connect(button, &QPushButton::clicked, this, [this, page] { FDialog.JumpToPage(QString::fromUtf8(page)); });
    }
};

// Chooses which parts go in the report and how they are laid out. The parts are summary,
// statistics, graph and values, each with a master checkbox, and UpdateEnables greys the settings
// that depend on it.
class TPrintPDFPage : public TPrintingPage
{
public:
    TPrintPDFPage(IOptionsDialog& dialog, QWidget* parent)
        : TPrintingPage(dialog, parent, "taPrintPDF", "Print/PDF", 40700)
    {
        // Several captions occur more than once, such as "On new page" and "Include Comments", so
        // the object name is what tells the controls apart. UpdateEnables looks them up by these
        // names at run time; a renamed row must be renamed there and in RulesFollow as well.
        AddRows({
            CheckRow("OptionsPrintSummaryCheckbox", "Include Summary in Report", "Printing", "Summary"),
            IntSpinRow("print_user_data_lines_spin_edit_box", " User data lines", "Printing",
                       "Print User Data Lines", 0, 100),
            CheckRow("OptionsPrintCommentsCheckbox", "Include Comments", "Printing", "Comments"),
            CheckRow("OptionsPrintCommentsDetailCheckbox", "Include Comments Detail", "Printing", "CommentsDetail"),
            IntSpinRow("PrintMaxCommentDetailLinesSpin", "Comment detail lines", "Printing",
                       "PrintMaxCommentDetailLines", 0, 100),
            CheckRow("OptionsPrintDigestStatusCheckbox", "Include Digest Status", "Printing", "DigestStatus"),
            CheckRow("OptionsPrintStatisticsCheckbox", "Include Statistics in Report", "Printing", "Statistics"),
            CheckRow("OptionsPrintNewPageStatisticsCheckbox", "On new page", "Printing", "NewPageStatistics"),
            CheckRow("OptionsPrintGraphCheckbox", "Include Graph in Report", "Printing", "Graph"),
            CheckRow("OptionsPrintNewPageGraphCheckbox", "On new page", "Printing", "NewPageGraph"),
            CheckRow("OptionsPrintGraphFullPageLandscapeCheckbox", "Full page landscape", "Printing",
                     "GraphFullPageLandscape"),
            RealSpinRow("OptionsPrintedGraphHeightSpin", "Height (%)", "Printing", "GraphHeight", 10, 100, 1, 0,
                        kDetent),
            CheckRow("OptionsPrintUserDataOnGraphCheckbox", "User Data", "Printing", "UserDataOnGraph"),
            CheckRow("OptionsPrintSerialNumberOnGraphCheckbox", "Serial Number", "Printing", "SerialNumberOnGraph"),
            CheckRow("OptionsPrintGraphCommentsCheckbox", "Include Comments", "Printing", "GraphIncludeComments"),
            CheckRow("OptionsPrintGraphCommentsIndexOnlyCheckbox", "Index Only", "Printing",
                     "GraphCommentsIndexOnly"),
            RealSpinRow("OptionsPrintedGraphCommentMaxLengthSpin", "Comment length", "Printing", "CommentMaxLength",
                        10, 100, 1, 0, kDetent),
            CheckRow("OptionsPrintValuesCheckbox", "Include Values in Report", "Printing", "Values"),
            CheckRow("OptionsPrintNewPageValuesCheckbox", "On new page", "Printing", "NewPageValues"),
            CheckRow("OptionsPrintShowDateTimeCheckbox", "Show Date/Time ", "Printing", "ShowDateTime"),
            CheckRow("OptionsPrintShowDayTransitionsCheckbox", "Show day transitions", "Printing",
                     "ShowDayTransitions"),
            CheckRow("OptionsPrintAutoWrapCheckbox", "Auto-wrap columns", "Printing", "AutoWrap"),
            IntSpinRow("OptionsPrintedValuesColumnsSpin", "Columns", "Printing", "ValuesColumns", 1, 100),
            CheckRow("PrintValuesParenthesesCheckbox", "Parentheses ()", "Printing", "ValuesShowParentheses"),
            CheckRow("PrintValuesUnitsCheckbox", "Units (C or F, %)", "Printing", "ValuesShowUnits"),
            CheckRow("PrintValuesCommaCheckbox", "Comma (,)", "Printing", "ValuesShowComma"),
            CheckRow("PrintValuesDegreesCheckbox", "Degrees (o)", "Printing", "ValuesShowDegrees"),
        });
        // Three labels that start out empty and get their content through ShowValueSamples. It is
        // given the same three object names at the end of UpdateEnables, so the two lists must
        // agree.
        for (const char* name : {"PrintTemperatureSamplePanel", "PrintHumiditySamplePanel", "PrintBothSamplePanel"}) {
            auto* panel = new QLabel(this);
            panel->setObjectName(QString::fromLatin1(name));
            Layout()->addRow(QString(), panel);
        }
        // Added in a batch of its own so that it comes after the sample labels.
        AddRows({RadiosRow("PrintSampleRangeRadio", "", "All samples|Visible samples|Start to End samples",
                           "Printing", "Sample Range")});
        AddJumpButton("PrintColoursButton2", "Set Print Colors", "Print Colours");
        AddJumpButton("HeadersAndFootersButton2", "Headers and Footers", "Headers and Footers");
        // Lists the checkboxes that UpdateEnables reads. The last four grey nothing themselves;
        // they are here because the value samples depend on them and must be shown anew when one
        // changes.
        RulesFollow({"OptionsPrintSummaryCheckbox", "OptionsPrintCommentsCheckbox", "OptionsPrintStatisticsCheckbox",
                     "OptionsPrintGraphCheckbox", "OptionsPrintGraphFullPageLandscapeCheckbox",
                     "OptionsPrintGraphCommentsCheckbox", "OptionsPrintValuesCheckbox",
                     "OptionsPrintShowDateTimeCheckbox", "OptionsPrintAutoWrapCheckbox",
                     "PrintValuesParenthesesCheckbox", "PrintValuesUnitsCheckbox", "PrintValuesCommaCheckbox",
                     "PrintValuesDegreesCheckbox"});
    }

    // Works out every state afresh from the current ticks, so it can be called at any time and in
    // any order of user changes. A greyed checkbox can still be ticked, which is why a nested
    // setting tests its section's master checkbox as well as its direct parent.
    void UpdateEnables() override
    {
        const bool summary = Checked("OptionsPrintSummaryCheckbox");
        for (const char* name : {"print_user_data_lines_spin_edit_box", "OptionsPrintCommentsCheckbox",
                                 "PrintMaxCommentDetailLinesSpin", "OptionsPrintDigestStatusCheckbox"})
            Grey(name, summary);
        // Needs both ticks. With Comments ticked but Summary cleared, Comments is grey yet still
        // counts as checked, and testing it alone would leave the detail box usable.
        Grey("OptionsPrintCommentsDetailCheckbox", summary && Checked("OptionsPrintCommentsCheckbox"));
        const bool statistics = Checked("OptionsPrintStatisticsCheckbox");
        Grey("OptionsPrintNewPageStatisticsCheckbox", statistics);
        const bool graph = Checked("OptionsPrintGraphCheckbox");
        // Height and "On new page" apply only to a graph that shares its page. With the graph on
        // and full page landscape ticked this is false and both go grey, while the landscape box
        // itself follows the graph alone, so it can be unticked again.
        const bool portraitGraph = graph && !Checked("OptionsPrintGraphFullPageLandscapeCheckbox");
        Grey("OptionsPrintNewPageGraphCheckbox", portraitGraph);
        Grey("OptionsPrintedGraphHeightSpin", portraitGraph);
        for (const char* name : {"OptionsPrintGraphFullPageLandscapeCheckbox", "OptionsPrintUserDataOnGraphCheckbox",
                                 "OptionsPrintSerialNumberOnGraphCheckbox", "OptionsPrintGraphCommentsCheckbox"})
            Grey(name, graph);
        // Index Only sits two levels down: it needs the graph in the report and comments on that
        // graph.
        const bool graphComments = graph && Checked("OptionsPrintGraphCommentsCheckbox");
        Grey("OptionsPrintGraphCommentsIndexOnlyCheckbox", graphComments);
        Grey("OptionsPrintedGraphCommentMaxLengthSpin", graph);
        const bool values = Checked("OptionsPrintValuesCheckbox");
        for (const char* name : {"OptionsPrintNewPageValuesCheckbox", "OptionsPrintShowDateTimeCheckbox",
                                 "OptionsPrintAutoWrapCheckbox", "PrintValuesParenthesesCheckbox",
                                 "PrintValuesUnitsCheckbox", "PrintValuesCommaCheckbox", "PrintValuesDegreesCheckbox"})
            Grey(name, values);
        // Day transitions can be marked only where date and time are printed with the values.
        Grey("OptionsPrintShowDayTransitionsCheckbox", values && Checked("OptionsPrintShowDateTimeCheckbox"));
        // A fixed column count is of use only when wrapping is not automatic. Values on with
        // auto-wrap off makes the spin box usable; either values off or auto-wrap on greys it.
        Grey("OptionsPrintedValuesColumnsSpin", values && !Checked("OptionsPrintAutoWrapCheckbox"));
        // The range is shared by graph, statistics and values, so it goes grey only when all three
        // are off. The summary has no say: a report with the summary alone leaves it grey.
        Grey("PrintSampleRangeRadio", graph || statistics || values);
        // Passes the names of the sample labels and of the four format checkboxes, in the order
        // parentheses, units, comma, degrees. Being called from here keeps the samples in step
        // with those ticks.
        ShowValueSamples({{"PrintTemperatureSamplePanel", "PrintHumiditySamplePanel", "PrintBothSamplePanel"},
                          "PrintValuesParenthesesCheckbox", "PrintValuesUnitsCheckbox", "PrintValuesCommaCheckbox",
                          "PrintValuesDegreesCheckbox"});
    }
};

// One colour row for each printed element, plus three switches that affect colour as a whole. The
// colour rows are found by kind and not by name, so a new one needs no change in UpdateEnables.
class TPrintColoursPage : public TPrintingPage
{
public:
    TPrintColoursPage(IOptionsDialog& dialog, QWidget* parent)
        : TPrintingPage(dialog, parent, "taPrintColours", "Print Colours", 40701)
    {
        // The above, inside and below rows come in threes for T1, T2 and H, once for the values
        // and once for the traces. Some object names end in 2 and some keys are spelled a little
        // differently from their neighbours, as in T1ValueInsideColour, so copy them exactly when
        // editing.
        AddRows({
            ColourRow("HeaderAndFooterColourSelector", "Header and footer", "Printing", "HeaderAndFooterColour"),
            ColourRow("TitleColourSelector", "Title", "Printing", "TitleColour"),
            ColourRow("SubtitleColourSelector", "Subtitle", "Printing", "SubtitleColour"),
            ColourRow("SummaryAnnotationColourSelector2", "Summary annotation", "Printing", "SummaryAnnotationColour"),
            ColourRow("SummaryDataColourSelector2", "Summary data", "Printing", "SummaryDataColour"),
            ColourRow("StatisticsAnnotationColourSelector2", "Statistics annotation", "Printing",
                      "StatisticsAnnotationColour"),
            ColourRow("StatisticsDataColourSelector2", "Statistics data", "Printing", "StatisticsDataColour"),
            ColourRow("DateTimeColourSelector", "Date/time", "Printing", "DateTimeColour"),
            ColourRow("T1ValuesAboveColourSelector", "T1 values above", "Printing", "T1ValuesAboveColour"),
            ColourRow("T1ValueInsideColourSelector", "T1 values inside", "Printing", "T1ValueInsideColour"),
            ColourRow("T1ValuesBelowColourSelector", "T1 values below", "Printing", "T1ValuesBelowColour"),
            ColourRow("T2ValuesAboveColourSelector", "T2 values above", "Printing", "T2ValuesAboveColour"),
            ColourRow("T2ValueInsideColourSelector", "T2 values inside", "Printing", "T2ValueInsideColour"),
            ColourRow("T2ValuesBelowColourSelector", "T2 values below", "Printing", "T2ValuesBelowColour"),
            ColourRow("HValuesAboveColourSelector", "H values above", "Printing", "HValuesAboveColour"),
            ColourRow("HValueInsideColourSelector", "H values inside", "Printing", "HValueInsideColour"),
            ColourRow("HValuesBelowColourSelector", "H values below", "Printing", "HValuesBelowColour"),
            ColourRow("ValuesMarkerColourSelector2", "Values marker", "Printing", "ValuesMarkerColour"),
            ColourRow("AxisLabelsColourSelector", "Axis labels", "Printing", "AxisLabelsColour"),
            ColourRow("AxisValuesColourSelector", "Axis values", "Printing", "AxisValuesColour"),
            ColourRow("GraticuleColourSelector", "Graticule", "Printing", "GraticuleColour"),
            ColourRow("T1TraceAboveColourSelector", "T1 trace above", "Printing", "T1TraceAboveColour"),
            ColourRow("T1TraceInsideColourSelector", "T1 trace inside", "Printing", "T1TraceInsideColour"),
            ColourRow("T1TraceBelowColourSelector", "T1 trace below", "Printing", "T1TraceBelowColour"),
            ColourRow("T2TraceAboveColourSelector", "T2 trace above", "Printing", "T2TraceAboveColour"),
            ColourRow("T2TraceInsideColourSelector", "T2 trace inside", "Printing", "T2TraceInsideColour"),
            ColourRow("T2TraceBelowColourSelector", "T2 trace below", "Printing", "T2TraceBelowColour"),
            ColourRow("HTraceAboveColourSelector", "H trace above", "Printing", "HTraceAboveColour"),
            ColourRow("HTraceInsideColourSelector", "H trace inside", "Printing", "HTraceInsideColour"),
            ColourRow("HTraceBelowColourSelector", "H trace below", "Printing", "HTraceBelowColour"),
            ColourRow("MKTColourSelector", "MKT", "Printing", "MKTColour"),
            ColourRow("RIColourSelector", "Refrigeration index", "Printing", "RIColour"),
            ColourRow("MeanColourSelector", "Mean", "Printing", "MeanColour"),
            ColourRow("PIColourSelector", "Product integrity", "Printing", "PIColour"),
            CheckRow("UseScreenColoursCheckbox", "Use screen colors on printed output", "Printing",
                     "UseScreenColours"),
            CheckRow("MonochromePrintCheckbox", " Monochrome Print", "Printing", "Monochrome"),
            CheckRow("GrayScaleCheckbox", "Use gray-scale", "Printing", "GrayScale"),
        });
        AddJumpButton("PrintPDFOptionsButton2", "Print/PDF Options", "Print/PDF");
        AddJumpButton("HeadersAndFootersButton3", "Headers and Footers", "Headers and Footers");
        // Only these two switches affect other controls. GrayScaleCheckbox is read by no rule, so
        // it is left out.
        RulesFollow({"UseScreenColoursCheckbox", "MonochromePrintCheckbox"});
    }

    void UpdateEnables() override
    {
        // The colours set here have no effect on the choice while screen colours are used, so the
        // selectors are usable only when that box is clear.
        const bool own = !Checked("UseScreenColoursCheckbox");
        for (const TOptionRow& row : Binder().Rows()) {
            // Passes over the three check rows. Without this test, ticking "Use screen colors"
            // would grey its own checkbox and it could not be unticked.
            if (row.Kind == K::Colour)
                Grey(row.Name, own);
        }
        // Gray-scale is a refinement of monochrome printing and depends on that box alone,
        // whatever the screen colours switch says.
        Grey("GrayScaleCheckbox", Checked("MonochromePrintCheckbox"));
    }
};

// Header and footer texts, default orientation and paper size. The header and footer rows mirror
// each other in their names, and UpdateEnables relies on that to handle both sides with one loop.
class THeadersAndFootersPage : public TPrintingPage
{
public:
    THeadersAndFootersPage(IOptionsDialog& dialog, QWidget* parent)
        : TPrintingPage(dialog, parent, "taHeadersAndFooters", "Headers and Footers", 40702)
    {
        // All six text fields are given this one history key, so they draw on a common list
        // instead of one for each position.
        const char* history = "Printing/HeaderAndFooterHistory";
        // The paper names are passed twice, as the texts shown and as the values to store, so the
        // setting holds a name such as "A4" and not a position. Both lists must keep the same
        // length and order.
        AddRows({
            CheckRow("PrintHeaderEnableCheckbox", "Enable Print Header", "Printing", "HeaderEnable"),
            TextRow(K::History, "PrintHeaderLeftCombo", "Header left", "Printing", "HeaderLeft", 0, history),
            TextRow(K::History, "PrintHeaderCenterCombo", "Header centre", "Printing", "HeaderCenter", 0, history),
            TextRow(K::History, "PrintHeaderRightCombo", "Header right", "Printing", "HeaderRight", 0, history),
            CheckRow("UseHeaderSpaceCheckbox", "Use header space for content", "Printing", "UseHeaderSpace"),
            CheckRow("PrintFooterEnableCheckbox", "Enable Print Footer", "Printing", "FooterEnable"),
            TextRow(K::History, "PrintFooterLeftCombo", "Footer left", "Printing", "FooterLeft", 0, history),
            TextRow(K::History, "PrintFooterCenterCombo", "Footer centre", "Printing", "FooterCenter", 0, history),
            TextRow(K::History, "PrintFooterRightCombo", "Footer right", "Printing", "FooterRight", 0, history),
            CheckRow("UseFooterSpaceCheckbox", "Use footer space for content", "Printing", "UseFooterSpace"),
            RadiosRow("OrientationRadio", "", "Portrait|Landscape", "Printing", "DefaultOrientation"),
            DropDownRow("OptionsDefaultPaperSizeCombo", "Paper size", "A5|A4|A3|Legal|Letter", "Printing",
                        "DefaultPaperName", "A5|A4|A3|Legal|Letter"),
        });
        AddJumpButton("PrintColoursButton3", "Set Print Colors", "Print Colours");
        AddJumpButton("PrintPDFOptionsButton1", "Print/PDF Options", "Print/PDF");
        // The two enable boxes are the only controls UpdateEnables reads.
        RulesFollow({"PrintHeaderEnableCheckbox", "PrintFooterEnableCheckbox"});
    }

    void UpdateEnables() override
    {
        // Control names are put together from the side and the position: "Header" with "Left"
        // gives PrintHeaderLeftCombo. Rows added above must keep this pattern, because a name that
        // does not fit is found out only at run time.
        for (const char* side : {"Header", "Footer"}) {
            const QByteArray s(side);
            // The joined name is a temporary that lives until the end of this statement, so its
            // constData() is good for the call but must not be stored for later use.
            const bool enabled = Checked(("Print" + s + "EnableCheckbox").constData());
            for (const char* position : {"Left", "Center", "Right"})
                Get<THistoryComboFrame>(("Print" + s + position + "Combo").constData())->SetEnabled(enabled);
            // Runs opposite to the text fields: content can take over the space only when nothing
            // is printed there. Ticking Enable Print Header opens the three header texts and greys
            // UseHeaderSpaceCheckbox; unticking it does the reverse.
            Grey(("Use" + s + "SpaceCheckbox").constData(), !enabled);
        }
    }
};

} // namespace

// Appends the three pages in the order Print/PDF, Print Colours, Headers and Footers. Their jump
// buttons lead to one another, so leaving one out would leave buttons on the other two without a
// target.
void AddPrintingPages(TOptionsPageList& pages, IOptionsDialog& dialog, QWidget* parent)
{
    pages.push_back(new TPrintPDFPage(dialog, parent));
    pages.push_back(new TPrintColoursPage(dialog, parent));
    pages.push_back(new THeadersAndFootersPage(dialog, parent));
}

} // namespace kvw
