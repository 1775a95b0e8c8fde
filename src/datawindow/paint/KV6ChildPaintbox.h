#pragma once

// The scrolling text surface of the Summary, Values and Statistics tabs. A painter writes lines,
// tab-aligned columns, rules, pictures and framed notes in document coordinates; the surface
// applies the scroll offsets, tracks how far the document extends and sets the tab's scroll bars
// from that. The view keeps no page between repaints: every paint runs the painter again.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QScrollBar;

namespace kvw {

// A Windows colour value (blue * 65536 + green * 256 + red) as the colour it names.
QColor WinColourToQColor(int colour);
// Tahoma from the Wine fonts and the metric-compatible stand-ins for Courier New and Consolas,
// registered once when the system does not have them.
void EnsureProgramFonts();

enum class TTabKind : std::uint8_t { Left = 0, Right = 1, Centred = 2 };

// One text as a paint wrote it, in document coordinates.
struct TPaintedText {
    int X = 0;
    int Y = 0;
    QString Text;
    QColor Colour;
    QColor Background; // invalid when no background was filled
    QFont Font;
};

struct TTabStop {
    int Position = 0;
    int Base = 0;
    int Width = 0;
    TTabKind Kind = TTabKind::Left;
};

class TChildFormPaintBox : public QWidget {
public:
    using TPaintCallback = std::function<void(TChildFormPaintBox& surface)>;

    explicit TChildFormPaintBox(TPaintCallback paint, QWidget* parent = nullptr);

    // Runs the painter onto an image of the surface's size (tests, grabs of a page).
    void PaintInto(QImage& image);
    // Every text the following paints write, in order (tests read a page's texts through it).
    void SetTextRecorder(std::function<void(const TPaintedText& text)> recorder) { recorder_ = std::move(recorder); }

    // Document state; a point (x, y) is drawn at (x - ScrollX, y - ScrollY).
    int CursorX = 0;
    int CursorY = 0;
    int ScrollX = 0;
    int ScrollY = 0;
    int ExtentX = 0;
    int RuleRight = 0;
    int ExtentY = 0;
    int LeftMargin = 4;
    int TopMargin = 4;
    std::vector<TTabStop> TabStops;

    void BeginPaint(const QColor& background, int leftMargin, int topMargin);

    void SetFontName(const QString& name);
    void SetFontSize(int points);
    void SetFontStyle(bool bold, bool italic = false);
    void SetFontColour(const QColor& colour) { fontColour_ = colour; }
    void SetBrushColour(const QColor& colour) { brushColour_ = colour; }
    void SetBrushStyle(Qt::BrushStyle style) { brushStyle_ = style; }
    void SetPenColour(const QColor& colour) { penColour_ = colour; }
    void AssignFont(const QFont& font, const QColor& colour);
    const QFont& Font() const { return font_; }
    QColor FontColour() const { return fontColour_; }
    void UseTitleFont();
    void UseBodyFont();
    void UseDebugFont();

    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
    int CharWidth() const;  // width of "M"
    int LineHeight() const; // height of "M"

    void WriteText(const QString& text);
    // As WriteText, for a short text written many times in a paint (brackets, separators).
    void WriteRepeatedText(const QString& text) { WriteText(text); }
    void WriteLine(const QString& text);
    void TextAt(int x, int y, const QString& text);
    void CentredTextAt(int x, int y, const QString& text);
    void NewLine();
    void HalfLine();
    void NewLineBy(int dy);

    void ClearTabStops() { TabStops.clear(); }
    void AddTabStop(int width, TTabKind kind);
    void WriteAtNextTab(const QString& text);
    void WriteAtNextTabColoured(const QString& text, const QColor& colour);
    // Consecutive columns in the current colour.
    void WriteAtNextTabs(std::initializer_list<QString> texts);
    // Two texts from the left margin, each in its own colour; three or four texts each coloured.
    void WriteTwoColoured(const QString& a, const QColor& ca, const QString& b, const QColor& cb);
    void WriteColoured(std::initializer_list<std::pair<QString, QColor>> texts);

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void HorizontalLine(int x1, int x2, int y);
    void SeparatorLine();
    void EndLine();

    void DrawGraphic(int x, int y, const QImage& picture);
    void DrawPNGScaledAt(int x, int y, const QImage& picture, int height, int width);
    // The Summary header picture (the logger with its status badge, or a folder) at (x, y);
    // outlined when graphics debugging is on.
    void DrawLoggerPictureAt(int x, int y, int glyphSet, int badge, int caseAppearance, bool locked);
    void DrawFrame(int x, int y, const QColor& colour, int height, int width);
    void MessageBox(int x, int y, const QColor& colour, const QString& text, const QString& caption,
                    const QImage& picture, int width);
    void CautionBox(int x, int y, const QString& text, int width);
    void InformationBox(int x, int y, const QString& text, int width);
    int WrappedTextAt(int x, int y, const QString& text, int width);
    void DrawTabStops();

    void RecalculateTextXScrollbarMetrics(QScrollBar& bar) const;
    void RecalculateTextYScrollbarMetrics(QScrollBar& bar) const;
    // Keyboard scrolling of the Summary and Statistics tabs; true when the key was one of its own.
    bool DoChildPaintBoxKeyDown(int key);

    // The pictures of the caution and information notes.
    static const QImage& CautionPicture();
    static const QImage& InformationPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RunPainter(QPainter& painter);
    void GrowExtents(int right, int bottom);
    QPoint Screen(int x, int y) const { return {x - ScrollX, y - ScrollY}; }
    QPainter* ActivePainter() const { return painter_; }
    // Draws text at a surface position and answers its width, measured once for the background
    // and the caller's cursor.
    int DrawTextAt(int x, int y, const QString& text);
    const QFontMetrics& Metrics() const;
    void FontChanged() { metrics_.reset(); }
    // Records the text and fills its background: the common start of drawing a run of text.
    void BeginTextRun(QPoint document, const QString& text, int width, int height);

    // Pages write the same numbers, labels and brackets again and again, on every paint and
    // scroll: each text is shaped once for the font it was last written in and then only placed.
    struct TLaidOutText {
        QStaticText Layout;
        QFont Font;
        int Width = 0;
        bool Prepared = false;
    };
    TLaidOutText& LaidOut(const QString& text) const;
    mutable QHash<QString, TLaidOutText> laidOut_;
    mutable std::optional<QFontMetrics> metrics_;

    TPaintCallback paint_;
    std::function<void(const TPaintedText&)> recorder_;
    QPainter* painter_ = nullptr;
    QFont font_;
    QColor fontColour_;
    QColor brushColour_;
    Qt::BrushStyle brushStyle_ = Qt::SolidPattern;
    QColor penColour_;
    QPoint penAt_;
};

}  // namespace kvw
