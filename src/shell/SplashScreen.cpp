/*
 * Fills, centres and paints a frameless window during the program's start, then takes it away
 * again. ShowSplash sets the texts, paints without waiting for the event loop, and then starts the
 * timer and the application-wide event filter. It also clears the distributor text, so
 * ShowDistributor has to come after it. The timeout, a mouse press and a dialog's Show event all
 * lead to HideSplash, which stops the timer and removes that filter. The labels are child widgets,
 * so Qt draws them over the picture from paintEvent.
 */
#include "shell/SplashScreen.h"

#include "foundation/KV6VersionReporting.h"
#include "foundation/KVWTranslationRoutines.h"
#include "foundation/ui/KVWTranslationForms.h"
#include "shell/AboutBox.h"

#include <QApplication>
#include <QDate>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace kvw {

namespace {

constexpr int kTitleId = 600;
constexpr int kMargin = 18;
// With the left margin, 18 + 526 = 544, which leaves the same 18 pixels free at the right of the
// 562 pixel wide window.
constexpr int kDistributorWidth = 526;
constexpr int kDistributorHeight = 89;
constexpr int kHelpContext = 60510;

QLabel* SplashLabel(QWidget* parent, const char* name, const QRect& place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// The logger drawn on the right: a case with its display and button.
void PaintLogger(QPainter& painter, const QRect& area)
{
    // QRect::right() is left + width - 1, so the case runs from x = 561 - 170 = 391 to 511, clear
    // of the 360 pixel wide labels that end at 378.
    const QRectF body(area.right() - 170, area.top() + 40, 120, 190);
    painter.setPen(QPen(QColor(0x1b, 0x3f, 0x5c), 3));
    painter.setBrush(QColor(0x2f, 0x6f, 0x9f));
    painter.drawRoundedRect(body, 22, 22);
    painter.setBrush(QColor(0xd8, 0xf0, 0xd0));
    painter.drawRect(QRectF(body.left() + 18, body.top() + 30, body.width() - 36, 50));
    painter.setBrush(QColor(0xf0, 0xc0, 0x40));
    painter.drawEllipse(body.center() + QPointF(0, 45), 14, 14);
}

} // namespace

Tsplash_screen::Tsplash_screen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      FTitleLabel(SplashLabel(this, "TitleLabel", {kMargin, kMargin, 360, 40})),
      FVersionLabel(SplashLabel(this, "VersionLabel", {kMargin, 64, 360, 48})),
      FPlatformLabel(SplashLabel(this, "PlatformLabel", {kMargin, 114, 360, 36})),
      FNoticeLabel(SplashLabel(this, "NoticeLabel", {kMargin, 152, 360, 40})),
      FDistributorLabel(SplashLabel(this, "DistributorLabel",
                                    {kMargin, kClientHeight - kDistributorHeight - 10, kDistributorWidth,
                                     kDistributorHeight}))
{
    setObjectName(QStringLiteral("Tsplash_screen"));
    setProperty("helpContext", kHelpContext);
    setFixedSize(kClientWidth, kClientHeight);
    QFont title = FTitleLabel->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.8);
    FTitleLabel->setFont(title);
    // A palette rather than a style sheet: a sheet would bring in the style-sheet engine at every start.
    QPalette titleColours = FTitleLabel->palette();
    titleColours.setColor(QPalette::WindowText, QColor(Qt::darkBlue));
    FTitleLabel->setPalette(titleColours);
    FTimer1.setInterval(kShowMilliseconds);
    FTimer1.setSingleShot(true);
    connect(&FTimer1, &QTimer::timeout, this, &Tsplash_screen::HideSplash);
    // A press goes first to the label under the pointer, so the labns are filtered along with the
    // window itself.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void Tsplash_screen::ShowSplash()
{
    TranslateForm(this);
    FTitleLabel->setText(TranslateText(QStringLiteral("Kelvanorix for Linux"), kTitleId));
    FVersionLabel->setText(LabelLines(AboutVersionText()));
    FPlatformLabel->setText(WindowsVersionText());
    FNoticeLabel->setText(MakerNoticeText(QDate::currentDate().year()));
    FDistributorLabel->clear();
    // Both centres are relative to their own rectangle: on a free area of 1920 x 1080 at the
    // origin, (959, 539) - (280, 154) puts the corner at (679, 385). Without a screen the position
    // is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    repaint();
    FTimer1.start();
    // A question raised during the start must not wait unseen under a window that stays on top.
    qApp->installEventFilter(this);
}

void Tsplash_screen::ShowDistributor(const QString& text)
{
    FDistributorLabel->setText(LabelLines(text));
    FDistributorLabel->repaint();
}

void Tsplash_screen::HideSplash()
{
    FTimer1.stop();
    qApp->removeEventFilter(this);
    hide();
}

void Tsplash_screen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0xf4, 0xf8, 0xfc));
    sky.setColorAt(1, QColor(0xc8, 0xdc, 0xf0));
    painter.fillRect(rect(), sky);
    PaintLogger(painter, rect());
    // PaintLogger leaves a 3 pixel pen and a yellow brush behind; without this reset the frame
    // below would fill the whole window.
    painter.setPen(QColor(0x1b, 0x3f, 0x5c));
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws the right and bottom edges just outside the rectangle, so it is made
    // one pixel smaller to keep them visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool Tsplash_screen::eventFilter(QObject* watched, QEvent* event)
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (widget == nullptr || !isVisible())
        return QWidget::eventFilter(watched, event);
    // The press is consumed here, so it does nothing beyond hiding the window.
    if (event->type() == QEvent::MouseButtonPress && (widget == this || isAncestorOf(widget))) {
        HideSplash();
        return true;
    }
    // An ordinary main window does not match and may open behind the splash. The event is passed
    // on, so the dialog still shows normally.
    if (event->type() == QEvent::Show && widget != this && widget->isWindow() &&
        (widget->isModal() || widget->windowType() == Qt::Dialog))
        HideSplash();
    return QWidget::eventFilter(watched, event);
}

} // namespace kvw
