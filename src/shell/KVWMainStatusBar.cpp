/*
 * Builds the main window's status bar as a row of sunken labels, one painted notice panel and a
 * narrow strip for progress. The constructor creates the widgets in index order and then sizes
 * them from one table. Afterwards callers name a panel by its index, which Panel turns into the
 * widget, and an index out of range is ignored. The notice panel is no label, so the text methods
 * handle its index first. Double-clicks on the labels are caught by an event filter and sent on as
 * a signal.
 */
#include "shell/KVWMainStatusBar.h"

#include "shell/ProgressPanel.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kStatusBarHeight = 19;
constexpr int kInformationTextLeft = 4;
constexpr int kProgressStripWidth = 120;

struct TPanelDef {
    Qt::Alignment Alignment;
    int Width;
};
// One entry for each panel index. The last belongs to the information panel: its width is used,
// but its alignment is not read, as that panel paints its own text.
constexpr std::array<TPanelDef, TKVMainStatusBar::kPanelCount> kPanels = {{
    {Qt::AlignCenter, 132},
    {Qt::AlignCenter, 240},
    {Qt::AlignCenter, 72},
    {Qt::AlignCenter, 72},
    {Qt::AlignCenter, 80},
    {Qt::AlignCenter, 64},
    {Qt::AlignLeft | Qt::AlignVCenter, 160},
    {Qt::AlignLeft | Qt::AlignVCenter, 600},
}};

// A panel of its own width, whatever its text.
class TStatusPanel : public QLabel {
public:
    using QLabel::QLabel;
    // The maximum width doubles as the panel's set width. Both hints return it, so a layout
    // neither shrinks nor widens the panel when its text changes, and SetPanelWidth has one value
    // to change.
    QSize sizeHint() const override { return {maximumWidth(), QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {maximumWidth(), QLabel::minimumSizeHint().height()}; }
};

}  // namespace

// Blank: the plain face of the bar; otherwise yellow text on red, so a notice is not missed, or
// white text on green for a success, which must not read as a failure. It gives way when the
// window is narrower than all panels together.
class TKVMainStatusBar::TInformationPanel : public QWidget {
public:
    explicit TInformationPanel(QWidget* parent) : QWidget(parent) {}
    QSize sizeHint() const override { return {maximumWidth(), QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    // The default makes a plain text a red notice again, even straight after a success.
    void SetText(const QString& text, bool success = false)
    {
        FText = text;
        FSuccess = success;
        // Paints at once instead of waiting for the message loop, so the notice is seen even when
        // the caller goes on with long work.
        repaint();
    }
    QString Text() const { return FText; }
    // Blank text shows the plain face whatever the flag says, so it does not count as a success
    // here either.
    bool ShowsSuccess() const { return FSuccess && !FText.trimmed().isEmpty(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (FText.trimmed().isEmpty()) {
            painter.fillRect(rect(), palette().color(QPalette::Button));
            return;
        }
        painter.fillRect(rect(), FSuccess ? QColor(0x1B, 0x5E, 0x20) : QColor(Qt::red));
        painter.setPen(FSuccess ? QColor(Qt::white) : QColor(Qt::yellow));
        painter.drawText(rect().adjusted(kInformationTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, FText);
    }

private:
    QString FText;
    bool FSuccess = false;
};

TKVMainStatusBar::TKVMainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setFixedHeight(kStatusBarHeight);
    setSizeGripEnabled(false);
    // Runs over indexes 0 to 6, the seven places of FLabels, so a label's place in the array is
    // its panel index. The event filter relies on this.
    for (int i = 0; i < kInformationPanel; ++i) {
        auto* label = new TStatusPanel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setAlignment(kPanels[static_cast<std::size_t>(i)].Alignment);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->installEventFilter(this);
        addWidget(label);
        FLabels[static_cast<std::size_t>(i)] = label;
    }
    FInformation = new TInformationPanel(this);
    FInformation->setObjectName(QStringLiteral("InformationPanel"));
    addWidget(FInformation);
    // Must come after both kinds of panel exist: SetPanelWidth finds them through Panel and does
    // nothing for a null one.
    for (int i = 0; i < kPanelCount; ++i)
        SetPanelWidth(i, kPanels[static_cast<std::size_t>(i)].Width);

    // The container of the progress strip; nothing sets a value on it, so it stays an empty strip.
    auto* container = new QWidget(this);
    container->setObjectName(QStringLiteral("ProgressContainer"));
    container->setMaximumWidth(kProgressStripWidth);
    FProgress = new TProgressPanel(container);
    FProgress->setObjectName(QStringLiteral("ProgressPanel"));
    auto* abort = new QToolButton(container);
    abort->setObjectName(QStringLiteral("ProgressAbortButton"));
    abort->setText(QStringLiteral("Abort"));
    abort->hide();
    // The container has no layout, so the panel is placed by hand at the container's full maximum
    // width.
    FProgress->setGeometry(0, 0, kProgressStripWidth, kStatusBarHeight);
    addWidget(container, 1);
}

bool TKVMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The place found in the array is the index that is signalled. The information panel has
        // no filter installed, so a double-click there is not reported.
        const auto found = std::find(FLabels.begin(), FLabels.end(), watched);
        if (found != FLabels.end()) {
            Q_EMIT PanelDoubleClicked(int(found - FLabels.begin()));
            return true;
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

QWidget* TKVMainStatusBar::Panel(int index) const
{
    if (index == kInformationPanel)
        return FInformation;
    return index >= 0 && index < kInformationPanel ? FLabels[static_cast<std::size_t>(index)] : nullptr;
}

void TKVMainStatusBar::SetPanelText(int index, const QString& text)
{
    // The cast below gives null for the information panel, so without this branch its text would
    // be dropped silently.
    if (index == kInformationPanel)
        FInformation->SetText(text);
    else if (auto* label = qobject_cast<QLabel*>(Panel(index)))
        label->setText(text);
}

void TKVMainStatusBar::SetInformationSuccess(const QString& text)
{
    FInformation->SetText(text, true);
}

bool TKVMainStatusBar::InformationShowsSuccess() const
{
    return FInformation->ShowsSuccess();
}

QString TKVMainStatusBar::PanelText(int index) const
{
    if (index == kInformationPanel)
        return FInformation->Text();
    const auto* label = qobject_cast<const QLabel*>(Panel(index));
    return label ? label->text() : QString();
}

void TKVMainStatusBar::SetPanelWidth(int index, int width)
{
    if (QWidget* panel = Panel(index)) {
        panel->setMaximumWidth(width);
        // The hints are computed from the maximum width, so the layout has to ask for them again.
        panel->updateGeometry();
    }
}

int TKVMainStatusBar::PanelWidth(int index) const
{
    const QWidget* panel = Panel(index);
    // This is the width that was set, not the one on screen: in a narrow window the information
    // panel can be smaller.
    return panel ? panel->maximumWidth() : 0;
}

int TKVMainStatusBar::TextWidth(const QString& text) const
{
    return fontMetrics().horizontalAdvance(text);
}

}  // namespace kvw
