#pragma once

// The combo of named parameter sets: a file-name combo whose list items show each set's colour
// swatch, read from its file when an item is first drawn and cached until the list drops down
// again.

#include <QColor>
#include <QFrame>
#include <QHash>

#include <cstdint>

class QAbstractItemView;

namespace kvw {

class TFilenameComboFrame;
class THistoryCombo;

// What a list item of a parameter set shows.
enum class TNPSItemState { Cached, NoSet, Missing, Error };
struct TNPSItemLook
{
    QString Text;
    QColor Pen;
    QColor Swatch;
    QColor TextColour;
};
// `code` is the cached NPS colour code (Cached state only).
TNPSItemLook NPSItemLook(TNPSItemState state, std::int32_t code, const QString& name);

class TNamedParameterSetComboFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kItemHeight = 15;

    explicit TNamedParameterSetComboFrame(QWidget* parent = nullptr);

    // Title, filter, default extension and the [NPS] History list of parameter sets; the "..."
    // button is left to the owner.
    void ConfigureForParameterSets(QStringList* history, std::uint16_t maximum);

    void SetText(const QString& text);
    QString GetText() const;
    // Shows the text (entering it into the history) and forgets every cached colour.
    void SetTextAndClear(const QString& text);
    THistoryCombo* Combo() const;
    void AttachHistory(QStringList* entries, std::uint16_t maximum);
    void ClearCachedColours() { FCachedColours.clear(); }

    // The state of the named item, reading and caching its set's colour when none is cached.
    TNPSItemState ItemState(const QString& name, std::int32_t& code);

    TFilenameComboFrame* FilenameComboFrame1() const { return FFilenameComboFrame1; }

private:
    TFilenameComboFrame* FFilenameComboFrame1;
    QHash<QString, std::int32_t> FCachedColours;
};

} // namespace kvw
