/*
 * Runs a paint callback that writes a page through a text cursor, tab stops and current font, and
 * turns the extent of what was written into scroll limits. RunPainter lends the callback a
 * QPainter for one run; without one, text calls still measure, move the cursor and grow the
 * extents, but draw nothing. BeginPaint starts a page by resetting cursor, extents and tab stops,
 * so it has to come before any writing. The scroll bar metrics and the key handling read the
 * extents the last run left. Widths and shaped texts are kept between paints, keyed by text and
 * checked against the font.
 */
#include "datawindow/paint/KV6ChildPaintbox.h"

#include "datawindow/KV6DataWindowHost.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

namespace kvw {

namespace {

constexpr int kTabGap = 10;
constexpr int kScrollLimit = 32767;
constexpr int kMinimumScrollMaximum = 100;
constexpr int kMinimumLargeChange = 10;
constexpr int kEndRuleGap = 6;
// Enough for the distinct texts of several pages; past it the cache starts afresh.
constexpr qsizetype kLaidOutTextLimit = 4096;
const QColor kRuleGrey(0x80, 0x80, 0x80);
const QColor kDarkRed(0x80, 0, 0);
const QColor kMagenta(0xFF, 0, 0xFF);

// The document's last offset counts its last page: the bar's own maximum is the offset that shows
// that page, and a document that fits in one page leaves nothing to scroll (the handle fills the
// track) rather than letting the text be pushed off the surface.
void SetTextScrollbar(QScrollBar& bar, int lastOffset, int smallChange, int largeChange, int position)
{
    // Setting range and value would otherwise emit the bar's change signals and run its scroll
    // handler.
    const QSignalBlocker quiet(bar);
    const int page = std::clamp(largeChange, kMinimumLargeChange, kScrollLimit);
    // With a last offset of 1000 and a page of 300 the maximum is 701, whose page covers 701 to
    // 1000. A last offset of 50 is raised to 100, and 100 - 300 + 1 is negative, so the maximum
    // becomes 0.
    bar.setRange(0, std::max(std::max(lastOffset, kMinimumScrollMaximum) - page + 1, 0));
    bar.setSingleStep(std::clamp(smallChange, 1, kScrollLimit));
    bar.setPageStep(page);
    // Clamped against the maximum set above, so the range has to be set first.
    bar.setValue(std::clamp(position, 0, bar.maximum()));
}

QColor TooltipBackground()
{
    return QPalette().color(QPalette::ToolTipBase);
}

}  // namespace

QColor WinColourToQColor(int colour)
{
    constexpr int kByte = 0xFF;
    // Red is the lowest byte: 128 gives (128, 0, 0) and 0xFF0000 gives pure blue. Bits above the
    // third byte are dropped.
    return {colour & kByte, (colour >> 8) & kByte, (colour >> 16) & kByte};
}

void EnsureProgramFonts()
{
    // The static initialiser runs on the first call and later calls cost nothing. The font
    // database needs a running QGuiApplication, so no call may come before that exists.
    static const bool done = [] {
        if (!QFontDatabase::families().contains(QStringLiteral("Tahoma"))) {
            for (const char* file : {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        }
        for (const char* family : {"Courier New", "Consolas"})
            QFont::insertSubstitution(QString::fromLatin1(family), QStringLiteral("Liberation Mono"));
        return true;
    }();
    (void)done;
}

TChildFormPaintBox::TChildFormPaintBox(TPaintCallback paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint))
{
    EnsureProgramFonts();
    // Qt no longer erases the widget before a paint, so the callback must cover the whole surface;
    // the fill in BeginPaint does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    UseBodyFont();
}

void TChildFormPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    RunPainter(painter);
}

void TChildFormPaintBox::PaintInto(QImage& image)
{
    // BeginPaint fills the widget's rect(), so an image larger than the widget keeps its old
    // pixels outside that area.
    QPainter painter(&image);
    RunPainter(painter);
}

void TChildFormPaintBox::RunPainter(QPainter& painter)
{
    painter_ = &painter;
    if (paint_)
        paint_(*this);
    // The painter lives on the caller's stack; clearing the pointer keeps later measuring calls
    // from drawing through a dead one.
    painter_ = nullptr;
}

void TChildFormPaintBox::BeginPaint(const QColor& background, int leftMargin, int topMargin)
{
    LeftMargin = leftMargin;
    TopMargin = topMargin;
    // Extents start at the margins and then only grow during the page. ScrollX, ScrollY and
    // RuleRight are left alone, as they carry over from one paint to the next.
    CursorX = ExtentX = leftMargin;
    CursorY = ExtentY = topMargin;
    brushColour_ = background;
    brushStyle_ = Qt::SolidPattern;
    if (painter_ != nullptr)
        painter_->fillRect(rect(), background);
    ClearTabStops();
    FontChanged(); // the screen may have changed since the last paint
}

void TChildFormPaintBox::SetFontName(const QString& name)
{
    font_.setFamily(name);
    FontChanged();
}

void TChildFormPaintBox::SetFontSize(int points)
{
    // Qt rejects point sizes of zero or less, hence the floor of 1.
    font_.setPointSize(std::max(points, 1));
    FontChanged();
}

void TChildFormPaintBox::SetFontStyle(bool bold, bool italic)
{
    font_.setBold(bold);
    font_.setItalic(italic);
    FontChanged();
}

void TChildFormPaintBox::AssignFont(const QFont& font, const QColor& colour)
{
    // An unchanged font keeps its metrics. The colour is set either way because it has no effect
    // on measuring.
    if (font_ != font) {
        font_ = font;
        FontChanged();
    }
    fontColour_ = colour;
}

void TChildFormPaintBox::UseTitleFont()
{
    font_ = QFont(QStringLiteral("Tahoma"), 11, QFont::Bold);
    FontChanged();
    fontColour_ = kDarkRed;
    brushColour_ = TooltipBackground();
}

void TChildFormPaintBox::UseBodyFont()
{
    font_ = QFont(QStringLiteral("Tahoma"), 9);
    FontChanged();
    fontColour_ = kDarkRed;
    brushColour_ = TooltipBackground();
}

void TChildFormPaintBox::UseDebugFont()
{
    // Unlike the title and body fonts, this leaves the brush colour as it was.
    font_ = QFont(QStringLiteral("Consolas"), 7);
    FontChanged();
    fontColour_ = kMagenta;
}

const QFontMetrics& TChildFormPaintBox::Metrics() const
{
    // Built on first use after a font change. Code that alters font_ must call FontChanged, or the
    // old font's metrics stay in use.
    if (!metrics_)
        metrics_.emplace(font_);
    return *metrics_;
}

TChildFormPaintBox::TLaidOutText& TChildFormPaintBox::LaidOut(const QString& text) const
{
    // A text already held does not trigger the clearing. Clearing or inserting can invalidate
    // references handed out earlier, so a result must not be kept across another LaidOut call.
    if (laidOut_.size() >= kLaidOutTextLimit && !laidOut_.contains(text))
        laidOut_.clear();
    TLaidOutText& laidOut = laidOut_[text];
    // A zero width marks a fresh entry. There is one entry per text, so a text written in two
    // fonts by turns is measured again at each switch.
    if (laidOut.Font != font_ || laidOut.Width == 0) {
        laidOut.Font = font_;
        laidOut.Width = Metrics().horizontalAdvance(text);
        // Shaping waits until the text is drawn, so measuring alone does not pay for it.
        laidOut.Prepared = false;
    }
    return laidOut;
}

int TChildFormPaintBox::TextWidth(const QString& text) const
{
    return LaidOut(text).Width;
}

int TChildFormPaintBox::TextHeight(const QString& text) const
{
    // An empty text has no bounding box, so it counts as one full line.
    return text.isEmpty() ? Metrics().height() : Metrics().boundingRect(text).height();
}

int TChildFormPaintBox::CharWidth() const
{
    return TextWidth(QStringLiteral("M"));
}

int TChildFormPaintBox::LineHeight() const
{
    return Metrics().height();
}

void TChildFormPaintBox::GrowExtents(int right, int bottom)
{
    ExtentX = std::max(ExtentX, right);
    ExtentY = std::max(ExtentY, bottom);
}

void TChildFormPaintBox::BeginTextRun(QPoint document, const QString& text, int width, int height)
{
    // DrawTextAt gets here only with a painter and a non-empty text, so a measuring run records
    // nothing.
    if (recorder_)
        recorder_({document.x(), document.y(), text, fontColour_,
                   brushStyle_ == Qt::SolidPattern ? brushColour_ : QColor(), font_});
    if (brushStyle_ == Qt::SolidPattern)
        painter_->fillRect(QRect(Screen(document.x(), document.y()), QSize(width, height)), brushColour_);
    // Setting the painter's font and pen costs more than comparing them; most runs keep both.
    if (painter_->font() != font_)
        painter_->setFont(font_);
    // LineTo changes the same painter's pen, so text after a rule needs its colour set again.
    if (painter_->pen().color() != fontColour_)
        painter_->setPen(fontColour_);
}

int TChildFormPaintBox::DrawTextAt(int x, int y, const QString& text)
{
    if (text.isEmpty())
        return 0;
    TLaidOutText& laidOut = LaidOut(text);
    if (painter_ == nullptr)
        return laidOut.Width;
    if (!laidOut.Prepared) {
        laidOut.Layout = QStaticText(text);
        // Otherwise QStaticText guesses the format, and a text that looks like HTML would be drawn
        // as markup.
        laidOut.Layout.setTextFormat(Qt::PlainText);
        // Prepared for the font BeginTextRun gives the painter; a different font there would make
        // Qt lay the text out again.
        laidOut.Layout.prepare(QTransform(), font_);
        laidOut.Prepared = true;
    }
    BeginTextRun({x, y}, text, laidOut.Width, LineHeight());
    painter_->drawStaticText(Screen(x, y), laidOut.Layout);
    return laidOut.Width;
}

void TChildFormPaintBox::WriteText(const QString& text)
{
    CursorX += DrawTextAt(CursorX, CursorY, text);
    GrowExtents(CursorX, CursorY + LineHeight());
}

void TChildFormPaintBox::WriteLine(const QString& text)
{
    WriteText(text);
    NewLine();
}

void TChildFormPaintBox::TextAt(int x, int y, const QString& text)
{
    CursorX = x;
    CursorY = y;
    WriteText(text);
}

void TChildFormPaintBox::CentredTextAt(int x, int y, const QString& text)
{
    TextAt(x - TextWidth(text) / 2, y, text);
}

void TChildFormPaintBox::NewLineBy(int dy)
{
    CursorY += dy;
    CursorX = LeftMargin;
    ExtentY = std::max(ExtentY, CursorY);
}

void TChildFormPaintBox::NewLine()
{
    NewLineBy(LineHeight());
}

void TChildFormPaintBox::HalfLine()
{
    // Integer division: with a line height of 15, two half lines advance 14, not 15.
    NewLineBy(LineHeight() / 2);
}

void TChildFormPaintBox::AddTabStop(int width, TTabKind kind)
{
    TTabStop stop;
    stop.Width = width;
    stop.Kind = kind;
    // With a left margin of 4 and widths 50 and 30, the bases are 4 and 64 (4 + 50 + 10). The
    // second stop's position is then 64 if left, 94 if right and 79 if centred.
    stop.Base = TabStops.empty() ? LeftMargin : TabStops.back().Base + TabStops.back().Width + kTabGap;
    switch (kind) {
    case TTabKind::Left: stop.Position = stop.Base; break;
    case TTabKind::Right: stop.Position = stop.Base + width; break;
    case TTabKind::Centred: stop.Position = stop.Base + width / 2; break;
    }
    TabStops.push_back(stop);
}

void TChildFormPaintBox::WriteAtNextTab(const QString& text)
{
    // Takes the first column starting at or after the cursor. With bases 4 and 64, a 40 wide text
    // ends at 44 and the next goes to 64; a 65 wide one ends at 69, past both, so the next text
    // follows directly where the cursor stands.
    const auto stop = std::find_if(TabStops.cbegin(), TabStops.cend(),
                                   [this](const TTabStop& s) { return s.Base >= CursorX; });
    if (stop != TabStops.cend()) {
        const int width = TextWidth(text);
        switch (stop->Kind) {
        case TTabKind::Left: CursorX = stop->Position; break;
        case TTabKind::Right: CursorX = stop->Position - width; break;
        case TTabKind::Centred: CursorX = stop->Position - width / 2; break;
        }
    }
    WriteText(text);
    // An empty column still moves on, so that the next text goes to the next column.
    if (text.isEmpty())
        ++CursorX;
}

void TChildFormPaintBox::WriteAtNextTabColoured(const QString& text, const QColor& colour)
{
    // The colour stays in force for whatever is written afterwards.
    SetFontColour(colour);
    WriteAtNextTab(text);
}

void TChildFormPaintBox::WriteAtNextTabs(std::initializer_list<QString> texts)
{
    for (const QString& text : texts)
        WriteAtNextTab(text);
}

void TChildFormPaintBox::WriteTwoColoured(const QString& a, const QColor& ca, const QString& b, const QColor& cb)
{
    CursorX = LeftMargin;
    WriteAtNextTabColoured(a, ca);
    WriteAtNextTabColoured(b, cb);
}

void TChildFormPaintBox::WriteColoured(std::initializer_list<std::pair<QString, QColor>> texts)
{
    // Continues from the current cursor, whereas WriteTwoColoured first returns to the left
    // margin.
    for (const auto& [text, colour] : texts)
        WriteAtNextTabColoured(text, colour);
}

void TChildFormPaintBox::MoveTo(int x, int y)
{
    penAt_ = {x, y};
}

void TChildFormPaintBox::LineTo(int x, int y)
{
    if (painter_ != nullptr) {
        painter_->setPen(penColour_);
        painter_->drawLine(Screen(penAt_.x(), penAt_.y()), Screen(x, y));
    }
    // Position and extents advance even without a painter, so a measuring run counts rules too.
    penAt_ = {x, y};
    GrowExtents(x, y);
}

void TChildFormPaintBox::HorizontalLine(int x1, int x2, int y)
{
    MoveTo(x1, y);
    LineTo(x2, y);
}

void TChildFormPaintBox::SeparatorLine()
{
    SetPenColour(kRuleGrey);
    HalfLine();
    // ExtentX knows only the text written so far; RuleRight brings the width EndLine stored in an
    // earlier paint, so a rule high on the page can span wider text below it.
    HorizontalLine(LeftMargin, std::max(RuleRight, ExtentX), CursorY);
    HalfLine();
    CursorX = LeftMargin;
}

void TChildFormPaintBox::EndLine()
{
    SetPenColour(kRuleGrey);
    const QString word = QStringLiteral("End");
    const int right = std::min(std::max(RuleRight, ExtentX), width());
    const int wordWidth = TextWidth(word);
    const int centre = (LeftMargin + right) / 2;
    const int top = CursorY;
    const int lineY = top + LineHeight() / 2;
    // With margin 4, right edge 404 and a word 20 wide, the centre is 204 and the rules run from 4
    // to 188 and from 220 to 404.
    HorizontalLine(LeftMargin, centre - wordWidth / 2 - kEndRuleGap, lineY);
    HorizontalLine(centre + wordWidth / 2 + kEndRuleGap, right, lineY);
    const QColor colour = fontColour_;
    SetFontColour(kRuleGrey);
    CentredTextAt(centre, top, word);
    SetFontColour(colour);
    // BeginPaint resets ExtentX but not RuleRight, which is how the width reaches the next paint's
    // rules.
    RuleRight = ExtentX;
}

void TChildFormPaintBox::DrawTabStops()
{
    if (!HostGraphicsDebug())
        return;
    const QFont font = font_;
    const QColor colour = fontColour_;
    UseDebugFont();
    // Fixed before the loop because HalfLine moves CursorY at each stop; the labels must share one
    // row. Those half lines also push down what follows, so a page is longer with debugging on.
    const int y = CursorY - LineHeight();
    for (const TTabStop& stop : TabStops) {
        DrawTextAt(stop.Position, y, QString::number(stop.Position));
        SetPenColour(kMagenta);
        // A small arrow shows which way the column aligns.
        const int tip = stop.Kind == TTabKind::Right ? -4 : (stop.Kind == TTabKind::Left ? 4 : 0);
        HorizontalLine(stop.Position, stop.Position + tip, y - 2);
        HalfLine();
    }
    AssignFont(font, colour);
}

void TChildFormPaintBox::RecalculateTextXScrollbarMetrics(QScrollBar& bar) const
{
    SetTextScrollbar(bar, ExtentX - CharWidth(), CharWidth(), width(), ScrollX);
}

void TChildFormPaintBox::RecalculateTextYScrollbarMetrics(QScrollBar& bar) const
{
    // One line is held back so that the last offset still shows a line. With an extent of 1000,
    // lines of 15 and a height of 300, the last offset is 985 and the bar's maximum 686.
    SetTextScrollbar(bar, ExtentY - LineHeight(), LineHeight(), height(), ScrollY);
}

bool TChildFormPaintBox::DoChildPaintBoxKeyDown(int key)
{
    const int oldX = ScrollX;
    const int oldY = ScrollY;
    const int lastLine = ExtentY - LineHeight();
    const int lastColumn = ExtentX - CharWidth();
    switch (key) {
    case Qt::Key_PageUp:
        if (ScrollY > 0)
            ScrollY = std::max(ScrollY - height(), 0);
        break;
    case Qt::Key_PageDown:
        if (ScrollY < lastLine)
            ScrollY = std::min(ScrollY + height(), lastLine);
        break;
    case Qt::Key_End:
        ScrollX = 0;
        ScrollY = ExtentY - height();
        break;
    case Qt::Key_Home: ScrollX = ScrollY = 0; break;
    case Qt::Key_Left:
        if (ScrollX > 0)
            ScrollX = std::max(ScrollX - CharWidth(), 0);
        break;
    case Qt::Key_Up:
        if (ScrollY > 0)
            ScrollY = std::max(ScrollY - LineHeight(), 0);
        break;
    case Qt::Key_Right:
        if (ScrollX < lastColumn)
            ScrollX = std::min(ScrollX + CharWidth(), lastColumn);
        break;
    case Qt::Key_Down:
        if (ScrollY < ExtentY)
            ScrollY = std::min(ScrollY + LineHeight(), lastLine);
        break;
    default: return false;
    }
    // Repaints only on real movement, yet a handled key answers true even at the edge. The scroll
    // bars are not set here; the Recalculate methods pass them the new offsets.
    if (ScrollX != oldX || ScrollY != oldY)
        update();
    return true;
}

}  // namespace kvw
