/*
 * Draws the list items of a parameter-set combo as a colour swatch followed by the set's name or a
 * message. For each item the delegate asks ItemState, which looks in a cache from name to colour
 * code and reads the set's file on a miss; NPSItemLook then turns state and code into text and
 * colours. Opening the list empties the cache, so changed files are read again, while repaints of
 * an open list reuse it.
 */
#include "controls/NamedParameterSetComboFrame.h"

#include "foundation/FormattingUtilities.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"
#include "controls/ControlHelpers.h"
#include "controls/FilenameComboFrame.h"
#include "controls/HistoryComboFrame.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace kvw {

namespace {

// Colours of the table of item looks, as colour numbers (00BBGGRRh).
constexpr std::int32_t kGrey = 0x808080;
constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kOlive = 0x008080;
constexpr std::int32_t kMaroon = 0x000080;
// Red sits in the low byte, so 0x0000FF is full red; read as an ordinary RGB number it would be
// blue.
constexpr std::int32_t kRed = 0x0000FF;

// Pixel offsets from the item's left edge: the swatch runs from 2 to 34 and the text starts at 38,
// which leaves a small gap.
constexpr int kSwatchLeft = 2;
constexpr int kSwatchRight = 34;
constexpr int kTextLeft = 38;

TNPSItemLook Look(const QString& text, std::int32_t pen, std::int32_t swatch, std::int32_t textColour)
{
    return {text, ColourToQColor(pen), ColourToQColor(swatch), ColourToQColor(textColour)};
}

class TNPSItemDelegate : public QStyledItemDelegate
{
public:
    TNPSItemDelegate(TNamedParameterSetComboFrame* frame, QObject* parent)
        : QStyledItemDelegate(parent), FFrame(frame)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QString name = index.data(Qt::DisplayRole).toString();
        std::int32_t code = 0;
        // Painting can read a file here and fill the frame's cache, although paint itself is
        // const. The code matters in the Cached state alone; for the others NPSItemLook returns
        // before looking at it.
        const TNPSItemState state = FFrame->ItemState(name, code);
        const TNPSItemLook look = NPSItemLook(state, code, name);
        // The view uses the same painter for other items, so pen and brush are put back at the
        // end.
        painter->save();
        painter->fillRect(r, option.palette.color(QPalette::Base));
        painter->setPen(look.Pen);
        painter->setBrush(look.Swatch);
        // Keeps one pixel clear above and below: an item 15 high, with rows 0 to 14, has its
        // swatch from 1 to 13.
        painter->drawRect(
            QRect(QPoint(r.left() + kSwatchLeft, r.top() + 1), QPoint(r.left() + kSwatchRight, r.bottom() - 1)));
        painter->setPen(look.TextColour);
        painter->drawText(r.adjusted(kTextLeft, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, look.Text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base hint measures the name alone, so the 38 pixels in front of the text are added
        // to its width.
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // The fixed item height, unless the font needs more.
        return {hint.width() + kTextLeft,
                std::max(TNamedParameterSetComboFrame::kItemHeight, option.fontMetrics.height())};
    }

private:
    // Not owned. The delegate is a child of the combo, which sits inside this frame, so it does
    // not outlive the frame.
    TNamedParameterSetComboFrame* FFrame;
};

} // namespace

TNPSItemLook NPSItemLook(TNPSItemState state, std::int32_t code, const QString& name)
{
    switch (state) {
    case TNPSItemState::NoSet: return Look(QStringLiteral("No parameter set loaded"), kGrey, kNoCaseColour, kGrey);
    case TNPSItemState::Missing:
        return Look(SafeFormat(QStringLiteral("Parameter set \"%s\" not found"), {name}), kGrey, kNoCaseColour,
                    kMaroon);
    case TNPSItemState::Error:
        return Look(SafeFormat(QStringLiteral("Error loading parameter set \"%s\""), {name}), kGrey, kNoCaseColour,
                    kRed);
    // The other states have returned by now; only a cached colour code needs the tests below.
    case TNPSItemState::Cached: break;
    }
    // The special codes are dealt with before NPSColourToColour, which is left with codes for
    // actual colours. An unknown colour shows the word in place of the set's name; an unassigned
    // or unspecified one keeps the name.
    if (code == NPSColour::Unknown)
        return Look(QStringLiteral("Unknown"), kGrey, kNoCaseColour, kOlive);
    if (code == NPSColour::Unassigned || code == NPSColour::NotSpecified)
        return Look(name, kBlack, kNoCaseColour, kBlack);
    return Look(name, kBlack, NPSColourToColour(code), kGrey);
}

TNamedParameterSetComboFrame::TNamedParameterSetComboFrame(QWidget* parent)
    : QFrame(parent), FFilenameComboFrame1(new TFilenameComboFrame(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FFilenameComboFrame1);
    // The delegate draws the items of the popup list; the edit field still shows plain text.
    Combo()->setItemDelegate(new TNPSItemDelegate(this, Combo()));
    // The file-name combo refreshes its list on the same signal first.
    connect(Combo(), &THistoryCombo::DropDown, this, &TNamedParameterSetComboFrame::ClearCachedColours);
}

void TNamedParameterSetComboFrame::ConfigureForParameterSets(QStringList* history, std::uint16_t maximum)
{
    FFilenameComboFrame1->SetDialogTitle(QStringLiteral("Load a Named Parameter set"));
    FFilenameComboFrame1->SetFilter(QStringLiteral("Kelvanorix parameter sets (*.nps)|*.nps"));
    FFilenameComboFrame1->SetDefaultExtension(QStringLiteral("nps"));
    FFilenameComboFrame1->SetChooseOnButton(false);
    AttachHistory(history, maximum);
}

void TNamedParameterSetComboFrame::SetText(const QString& text)
{
    FFilenameComboFrame1->SetText(text);
}

QString TNamedParameterSetComboFrame::GetText() const
{
    return FFilenameComboFrame1->GetText();
}

// Emptying the cache along with the new text lets a set whose file was just rewritten show its new
// colour at the next drawing.
void TNamedParameterSetComboFrame::SetTextAndClear(const QString& text)
{
    SetText(text);
    ClearCachedColours();
}

THistoryCombo* TNamedParameterSetComboFrame::Combo() const
{
    return FFilenameComboFrame1->Combo();
}

void TNamedParameterSetComboFrame::AttachHistory(QStringList* entries, std::uint16_t maximum)
{
    FFilenameComboFrame1->AttachHistory(entries, maximum);
}

// Sets the code reliably for Cached alone, so callers must check the state first. The tests run
// from cheap to costly: cache, blank name, existence of the file, then reading it.
TNPSItemState TNamedParameterSetComboFrame::ItemState(const QString& name, std::int32_t& code)
{
    // A cached name is not checked against the disk, so a set deleted meanwhile keeps its swatch
    // until the cache is emptied.
    if (const auto cached = FCachedColours.constFind(name); cached != FCachedColours.cend()) {
        code = *cached;
        return TNPSItemState::Cached;
    }
    if (NPSNameIsBlank(name))
        return TNPSItemState::NoSet;
    if (!UserNPSFileExists(name))
        return TNPSItemState::Missing;
    if (!GetUserNPSFileColourOnly(QStringLiteral("ComboDrawItem 1"), name, code))
        return TNPSItemState::Error;
    // Only a successful read is stored; a missing or unreadable set is tried again at each
    // drawing, and shows its colour as soon as a read succeeds.
    FCachedColours.insert(name, code);
    return TNPSItemState::Cached;
}

} // namespace kvw
