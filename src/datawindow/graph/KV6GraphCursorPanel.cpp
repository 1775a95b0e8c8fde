/*
 * Turns the cursor sample into the texts, colours and hint of the panel in the graph's header.
 * GraphCursorPanelTexts works everything out from the data set without touching a widget;
 * UpdateGraphCursorPanels stores its result and copies it into the labels. The displayed parameter
 * decides which channels the labels show, while the hint goes by the logging mode.
 */
#include "datawindow/graph/KV6GraphCursorPanel.h"

#include "datawindow/graph/GraphPaintContext.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6DateFormattingRoutines.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "loggermodel/Kwformat.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

const QColor kGrey(128, 128, 128);

// A value's colour as its label's text colour; a panel left empty has no colour and shows black.
// The palette, not a style sheet: the panels change with every cursor move.
void SetTextColour(QLabel& label, const QColor& colour)
{
    const QColor wanted = colour.isValid() ? colour : QColor(Qt::black);
    QPalette palette = label.palette();
    // Setting a palette makes the label repaint, so an unchanged colour is left alone.
    if (palette.color(QPalette::WindowText) == wanted)
        return;
    palette.setColor(QPalette::WindowText, wanted);
    label.setPalette(palette);
}

// Requires at least one logged sample, which the clamp in GraphCursorPanelTexts depends on:
// std::clamp is undefined when its upper bound is below its lower one.
bool HasData(const TKV6LoggerDataSet& d)
{
    return d.DataSource >= KV6DataSetSource::Logger && d.DataSource <= KV6DataSetSource::WebLegacyFile &&
           d.SamplesLogged > 0;
}

// Gives the hint's value lines, each ended by a carriage return, for the channels the logging mode
// records. Mode 5, for example, lists channels 1 and 3 even if the graph shows only one of them. A
// mode outside 1 to 5 gives no lines.
QString ValueLines(const TKV6LoggerDataSet& d, std::int32_t sample)
{
    const QString t = DisplayTemperatureWithUnit(d.GetSampleValue(1, sample));
    const QString h = FormatHumidity(d.GetSampleValue(2, sample));
    const QString t2 = DisplayTemperatureWithUnit(d.GetSampleValue(3, sample));
    const QString temperature = SafeFormat(QStringLiteral("    Temperature value:          %s\r"), {t});
    switch (d.LoggingMode) {
    case 1: return temperature;
    case 2: return SafeFormat(QStringLiteral("    Humidity value:                %s\r"), {h});
    case 3: return temperature + SafeFormat(QStringLiteral("    Humidity value:                %s\r"), {h});
    case 4: return SafeFormat(QStringLiteral("    Temperature (ch.2) value:          %s\r"), {t2});
    case 5: return temperature + SafeFormat(QStringLiteral("    Temperature (ch.2) value:    %s\r"), {t2});
    default: return {};
    }
}

}  // namespace

TGraphCursorPanelTexts GraphCursorPanelTexts(const TKV6LoggerDataSet& d, int parameter, const TGraphSettings& s)
{
    TGraphCursorPanelTexts texts;
    // Without data the panels show dashes in grey and the hint stays empty, which also clears an
    // earlier tooltip.
    if (!HasData(d)) {
        texts.DateTime = QStringLiteral("--");
        texts.First = QStringLiteral("-");
        texts.FirstColour = texts.SecondColour = kGrey;
        return texts;
    }
    // A cursor not yet placed (0) reads as the first sample: the panels show recorded samples only.
    const std::int32_t sample = std::clamp(d.CursorSample, 1, d.SamplesLogged);
    const TDateTime time = d.SampleTime(sample);
    texts.DateTime = DataSetShortDateLongTimeZoneText(d, time);
    // Formats one reading and sets the colour passed in. Channels count from 1 but the settings
    // array from 0, hence channel - 1 below.
    const auto value = [&](int channel, QColor& colour) {
        const double v = d.GetSampleValue(channel, sample);
        const TKV6LoggerChannel& c = d.Channel(channel);
        // A missing reading is neither within nor outside the limits: it takes no limit colour.
        colour = IsPresentValue(v) ? s.Channel.at(static_cast<std::size_t>(channel - 1))
                                         .Of(v, c.DisplayUpperLimit, c.DisplayLowerLimit)
                                   : QColor();
        const QString text = channel == 2 ? FormatHumidity(v) : DisplayTemperatureWithUnit(v);
        return SafeFormat(QStringLiteral(" %s "), {text});
    };
    // The channels shown first and second: 0 where the panel stays empty.
    static constexpr std::array<std::array<int, 2>, 6> kShown = {{{0, 0}, {1, 0}, {0, 2}, {1, 2}, {3, 0}, {1, 3}}};
    // The parameter is the index into the table: 5 gives channel 1 first and channel 3 second,
    // while 2 leaves the first panel empty and puts channel 2 in the second. Values outside 1 to 5
    // use entry 0, where both stay empty.
    const auto& [first, second] = kShown.at(static_cast<std::size_t>(parameter >= 1 && parameter <= 5 ? parameter : 0));
    if (first)
        texts.First = value(first, texts.FirstColour);
    if (second)
        texts.Second = value(second, texts.SecondColour);
    // The comma is set only between two values, so a single one stands without it.
    if (first && second)
        texts.Spacer = QStringLiteral(", ");
    // The arguments fill the %s places strictly in order, so text and list must be changed
    // together. The last one is empty and adds nothing after the value lines.
    texts.Hint = SafeFormat(
        QStringLiteral("These panels show the date and time, and temperature and/or \rhumidity values at the graph "
                       "\"current sample\" bar (the magenta- \rcolored vertical line).\r\rThe values in these panels "
                       "only change when the current sample \rbar is changed by clicking on the graph, or by using "
                       "one of the \rnavigation functions such as Go To Maximum (F6).\r\r    Current sample number:  "
                       "%s\r    Sample date and time:     %s\r    Time from first sample:   %s\r    Time until last "
                       "sample:    %s\r%s%s"),
        {IntToThousandsText(sample), DataSetShortDateLongTimeZoneText(d, time),
         CompactDurationShortString(time - d.FirstSampleTime()), CompactDurationShortString(d.LastSampleTime() - time),
         ValueLines(d, sample), QString()});
    return texts;
}

// The labels are children of the frame, so Qt deletes them with it. The closing stretch takes up
// spare width and keeps them together at the left.
TKV6GraphCursorPanel::TKV6GraphCursorPanel(QWidget* parent)
    : QFrame(parent), dateTime_(new QLabel(this)), first_(new QLabel(this)), spacer_(new QLabel(this)),
      second_(new QLabel(this))
{
    setObjectName(QStringLiteral("GraphCursorSampleInfoPanel"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(2);
    for (QLabel* label : {dateTime_, first_, spacer_, second_})
        layout->addWidget(label);
    layout->addStretch();
}

void TKV6GraphCursorPanel::UpdateGraphCursorPanels(const TKV6LoggerDataSet& d, int parameter, const TGraphSettings& s)
{
    // The texts are kept as a member so that Texts() can report what the labels show.
    texts_ = GraphCursorPanelTexts(d, parameter, s);
    const TGraphCursorPanelTexts& texts = texts_;
    dateTime_->setText(texts.DateTime);
    first_->setText(texts.First);
    spacer_->setText(texts.Spacer);
    second_->setText(texts.Second);
    SetTextColour(*first_, texts.FirstColour);
    SetTextColour(*second_, texts.SecondColour);
    // The replacement is made on a copy: the stored hint keeps its carriage returns, and the
    // tooltip gets the line feeds it needs.
    setToolTip(QString(texts.Hint).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

}  // namespace kvw
