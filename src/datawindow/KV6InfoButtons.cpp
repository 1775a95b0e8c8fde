/*
 * Draws the small status pictures of a data window's info bar and keeps its five buttons in step
 * with the data set. UpdateChildInfoButtons obtains a state for each status button, with picture,
 * hint and visibility, and applies it to the button and the spacer beside it. The information
 * button keeps one picture; its text is rebuilt on each update and when the pointer reaches it.
 * Pictures are painted in code and cached by list name and index, shared by every window. Clicking
 * the comments button changes the data set, then updates buttons and views.
 */
#include "datawindow/KV6InfoButtons.h"

#include "datawindow/KV6DataWindowInfoTexts.h"
#include "datawindow/KV6MDIChildForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/DateTimeValue.h"
#include "loggermodel/KV6LoggerDeclarationsDataSet.h"
#include "settings/ProgramSettings.h"

#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QToolTip>

#include <map>
#include <utility>

namespace kvw {

namespace {

constexpr int kPictureSize = 20;
constexpr int kButtonSize = 22;
constexpr int kSpacerWidth = 4;
const QColor kGreen(0x4E, 0x9A, 0x06);
const QColor kRed(0xCC, 0x00, 0x00);
const QColor kOrange(0xF5, 0x79, 0x00);
const QColor kGrey(0x88, 0x8A, 0x85);
const QColor kBlue(0x34, 0x65, 0xA4);

// A tooltip is plain text only when it cannot be taken for rich text; CR breaks become new lines.
QString HintText(const QString& text)
{
    return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

QImage Canvas()
{
    // A new QImage has undefined contents, so it must be filled before anything is painted on it.
    QImage image(kPictureSize, kPictureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Level 0 shows a question mark in place of a charge. From 1 upwards the bar grows with the level,
// red up to 3, orange for 4 and 5, green from 6.
QImage BatteryPicture(int level)
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(2, 5, 14, 10);
    p.fillRect(16, 8, 2, 4, Qt::black);
    if (level == 0) {
        p.drawText(QRect(2, 5, 14, 10), Qt::AlignCenter, QStringLiteral("?"));
        return image;
    }
    const QColor fill = level <= 3 ? kRed : level <= 5 ? kOrange : kGreen;
    // The integer division rounds down and the added 1 keeps a sliver visible at the lowest level:
    // level 1 gives 1 pixel, level 6 gives 13 * 5 / 10 + 1 = 7.
    p.fillRect(3, 6, 13 * (level - 1) / 10 + 1, 9, fill);
    return image;
}

// The index combines two facts: 2 or more means shown (yellow rather than grey), odd means that
// text is present (two lines in the bubble). Index 3 is therefore a yellow bubble with lines,
// index 1 a grey one with lines.
QImage CommentsPicture(int index)
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const bool shown = index >= 2;
    const bool present = index % 2 == 1;
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1.5, 2.5, 17, 11), 3, 3);
    // The tail starts on the lower edge of the rounded rectangle, at 2.5 + 11 = 13.5, as a second
    // subpath of the same shape.
    bubble.moveTo(5, 13.5);
    bubble.lineTo(4, 18);
    bubble.lineTo(9, 13.5);
    p.setPen(QPen(shown ? Qt::black : kGrey, 1));
    p.setBrush(shown ? QColor(0xFC, 0xE9, 0x4F) : QColor(0xEE, 0xEE, 0xEC));
    p.drawPath(bubble);
    if (present)
        for (int y : {6, 9})
            p.drawLine(5, y, 15, y);
    return image;
}

QImage DigestPicture(int status)
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Grey with a question mark is the starting point. A status not listed below keeps both, and 5
    // and 6 change only the colour.
    QColor colour = kGrey;
    QString mark = QStringLiteral("?");
    switch (status) {
    case 3:
    case 9: colour = kGreen; mark = QStringLiteral("\u2713"); break;
    case 1:
    case 2:
    case 7:
    case 8: colour = kRed; mark = QStringLiteral("\u2717"); break;
    case 5:
    case 6: colour = kOrange; break;
    case 4: mark = QStringLiteral("-"); break;
    case 10: colour = kBlue; mark = QStringLiteral("\u2026"); break;
    default: break;
    }
    QPainterPath shield;
    shield.moveTo(10, 1);
    shield.lineTo(18, 4);
    shield.cubicTo(18, 12, 14, 17, 10, 19);
    shield.cubicTo(6, 17, 2, 12, 2, 4);
    shield.closeSubpath();
    p.setPen(QPen(colour.darker(), 1));
    p.setBrush(colour);
    p.drawPath(shield);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(2, 2, 16, 15), Qt::AlignCenter, mark);
    return image;
}

// Kind 0 marks the upper end, 1 the lower, 2 both; any other kind draws the curve without red
// lines.
QImage SaturationPicture(int kind)
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setPen(QPen(kRed, 2));
    const bool upper = kind == 0 || kind == 2;
    const bool lower = kind == 1 || kind == 2;
    if (upper)
        p.drawLine(2, 3, 18, 3);
    if (lower)
        p.drawLine(2, 17, 18, 17);
    p.setPen(QPen(Qt::black, 1));
    // The curve runs flat right beside a marked line, at y 4 under the upper line at 3 and at y 16
    // above the lower line at 17. Kind 0 thus passes through y 14, 4, 4, 8, 8.
    p.drawPolyline(QPolygon({{2, 14}, {6, upper ? 4 : 10}, {10, upper ? 4 : 10}, {14, lower ? 16 : 8}, {18, lower ? 16 : 8}}));
    return image;
}

QImage InformationPicture()
{
    QImage image = Canvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(1, 1, 18, 18));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(1, 1, 18, 18), Qt::AlignCenter, QStringLiteral("i"));
    return image;
}

// When the name is not an existing file, the other facts keep their default values and Available
// is false, so test that first.
TDataFileFacts FileFacts(const QString& fileName)
{
    const QFileInfo info(fileName);
    TDataFileFacts facts;
    facts.Available = info.isFile();
    if (!facts.Available)
        return facts;
    facts.Size = info.size();
    // Not every file system records a creation time; the time of the last metadata change then
    // stands in for it.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.metadataChangeTime();
    facts.Created = QDateTimeToDateTime(created);
    facts.Modified = QDateTimeToDateTime(info.lastModified());
    return facts;
}

QImage DrawInfoButtonPicture(const QString& list, int index)
{
    if (list == QLatin1String("Battery"))
        return BatteryPicture(index);
    if (list == QLatin1String("Comments"))
        return CommentsPicture(index);
    if (list == QLatin1String("Digest"))
        return DigestPicture(index);
    if (list == QLatin1String("Saturation"))
        return SaturationPicture(index);
    // Any other list name ends here, and the index is ignored.
    return InformationPicture();
}

}  // namespace

// The cache holds images and makes a new pixmap on each call. The map has no lock and QPixmap
// belongs to the GUI thread, so call this from that thread only.
QIcon InfoButtonPicture(const QString& list, int index)
{
    // Each picture is drawn once: every window asks for its pictures again at each update.
    static std::map<std::pair<QString, int>, QImage> drawn;
    // Inserts an empty image for a new key and reports whether it did, so a single lookup serves
    // both the test and the drawing.
    const auto [entry, added] = drawn.try_emplace({list, index});
    if (added)
        entry->second = DrawInfoButtonPicture(list, index);
    return QIcon(QPixmap::fromImage(entry->second));
}

// The order of the AddButton calls fixes the places in spacers_: comments 0, saturation 1, battery
// 2, digest 3, information 4. UpdateChildInfoButtons relies on those numbers, so a button inserted
// between them shifts the later ones. The layout must be set first because AddButton appends to
// it.
TKV6InfoButtons::TKV6InfoButtons(TKV6MDIChildDataForm& window, QWidget* parent) : QWidget(parent), window_(window)
{
    setObjectName(QStringLiteral("DatasetInfoPanelContainer"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    comments_ = AddButton(QStringLiteral("DatasetInfoCommentsButton"), QStringLiteral("Comments ..."));
    saturation_ = AddButton(QStringLiteral("DatasetInfoSaturationButton"), QStringLiteral("Saturation ..."));
    battery_ = AddButton(QStringLiteral("DatasetInfoBatteryButton"), QStringLiteral("Battery status ..."));
    digest_ = AddButton(QStringLiteral("DatasetInfoDigestButton"), QStringLiteral("Digest status..."));
    information_ = AddButton(QStringLiteral("DatasetInformationButton"), QStringLiteral("Information ..."));
    information_->setIcon(InfoButtonPicture(QStringLiteral("Information"), 0));
    // The filter lets this object see the pointer arriving before the button handles the event
    // itself.
    information_->installEventFilter(this);
    connect(comments_, &QToolButton::clicked, this, &TKV6InfoButtons::ToggleComments);
}

QToolButton* TKV6InfoButtons::AddButton(const QString& name, const QString& hint)
{
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kPictureSize, kPictureSize));
    button->setToolTip(hint);
    auto* spacer = new QWidget(this);
    spacer->setFixedWidth(kSpacerWidth);
    // Every earlier call left two items in the layout, a button and its spacer, so the third call
    // finds 4 items and takes place 2. This must be counted before the two new items are added.
    const int index = static_cast<int>(layout()->count() / 2);
    spacers_.at(static_cast<std::size_t>(index)) = spacer;
    layout()->addWidget(button);
    layout()->addWidget(spacer);
    return button;
}

// Brings the buttons up to date with the data set, the settings, the active tab and the displayed
// parameter; call it after any of these has changed.
void TKV6InfoButtons::UpdateChildInfoButtons()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    const ProgramSettings& settings = GlobalSettings();
    // The picture argument is a reference to a member, which keeps the index now shown. The spacer
    // follows the button's visibility, so a hidden button leaves no gap.
    const auto apply = [this](QToolButton* button, QWidget* spacer, const TInfoButtonState& state,
                              const QString& list, int& picture) {
        button->setToolTip(HintText(state.Hint));
        picture = state.Picture;
        button->setIcon(InfoButtonPicture(list, state.Picture));
        button->setVisible(state.Visible);
        spacer->setVisible(state.Visible);
        button->update();
    };
    apply(battery_, spacers_[2], BatteryInfoButtonState(d, settings.Summary.ShowBatteryStatus), QStringLiteral("Battery"),
          batteryPicture_);
    apply(comments_, spacers_[0], CommentsInfoButtonState(d, window_.GetChildActiveTab() == ChildTab::Graph),
          QStringLiteral("Comments"), commentsPicture_);
    apply(digest_, spacers_[3], DigestInfoButtonState(d, static_cast<std::uint8_t>(d.FileFormatRevision)),
          QStringLiteral("Digest"), digestPicture_);
    UpdateDatasetInformationButton();
    // Beyond the known sources the saturation button is left as it was.
    if (d.DataSource <= KV6DataSetSource::WebLegacyFile)
        apply(saturation_, spacers_[1], SaturationInfoButtonState(d, window_.GetChildDisplayedParameter()),
              QStringLiteral("Saturation"), saturationPicture_);
}

// Reads the file's size and times from disk on each call, so the hint follows changes made to the
// file while the window is open.
void TKV6InfoButtons::UpdateDatasetInformationButton()
{
    const TKV6LoggerDataSet& d = window_.DataSet();
    const GeneralOptionsSettings& general = GlobalSettings().GeneralOptions;
    const TInfoButtonState state = DatasetInformationButtonState(d, FileFacts(d.DataFileID),
                                                                 general.PreferredDisplayDateFormat,
                                                                 general.PreferredDisplayTimezone);
    information_->setToolTip(HintText(state.Hint));
}

bool TKV6InfoButtons::eventFilter(QObject* watched, QEvent* event)
{
    // The information text is rebuilt whenever the pointer comes over its button.
    if (watched == information_ && (event->type() == QEvent::Enter || event->type() == QEvent::ToolTip))
        UpdateDatasetInformationButton();
    // The event is passed on, not consumed: the tooltip still appears, now with the text set just
    // above.
    return QWidget::eventFilter(watched, event);
}

// The flag lives in the data set, so it is flipped first; the buttons and the views then both read
// the new value.
void TKV6InfoButtons::ToggleComments()
{
    TKV6LoggerDataSet& d = window_.DataSet();
    d.ShowGraphComments = !d.ShowGraphComments;
    UpdateChildInfoButtons();
    window_.RefreshChildViews();
}

}  // namespace kvw
