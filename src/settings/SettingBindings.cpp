/*
 * Builds the table that ties keys of the settings file to variables in ProgramSettings, and turns
 * a bound variable back into its stored text. The Bind functions run in a fixed order on one
 * SettingBindingList, which stamps each new entry with the current section and access. Entries
 * hold raw pointers into the ProgramSettings passed in, so that object must outlive the table. The
 * write order starts as the reading order and then has a few runs of keys moved.
 */
#include "settings/SettingBindings.h"

#include "foundation/StringUtilities.h"
#include "settings/IniValueText.h"

#include <algorithm>

namespace kvw {

SettingBindingList& SettingBindingList::Section(const QString& section, SettingAccess access)
{
    // Both values stay in force across Bind functions, which share one list: a group that adds
    // keys without calling Section first puts them in the section of the group before it.
    section_ = section;
    access_ = access;
    return *this;
}

SettingBindingList& SettingBindingList::Add(const QString& key, SettingKind kind, SettingTarget target)
{
    SettingBinding binding;
    binding.Section = section_;
    binding.Key = key;
    binding.Kind = kind;
    binding.Target = target;
    binding.Access = access_;
    // Limits and flags still have their defaults here; the callers set them through
    // bindings_.back(), so no other key may be added in between.
    bindings_.push_back(std::move(binding));
    return *this;
}

SettingBindingList& SettingBindingList::Ranged(const QString& key, int& target, int minimum, int maximum)
{
    Add(key, SettingKind::RangedInteger, &target);
    bindings_.back().Minimum = minimum;
    bindings_.back().Maximum = maximum;
    return *this;
}

SettingBindingList& SettingBindingList::Colour(const QString& key, int& target)
{
    // The greatest colour has all three bytes full: 255 * 65536 + 255 * 256 + 255 = 16777215.
    constexpr int kWhite = 0xFFFFFF;
    return Ranged(key, target, 0, kWhite);
}

SettingBindingList& SettingBindingList::Boolean(const QString& key, bool& target)
{
    return Add(key, SettingKind::Boolean, &target);
}

SettingBindingList& SettingBindingList::ZeroOrOne(const QString& key, int& target)
{
    return Add(key, SettingKind::ZeroOrOne, &target);
}

SettingBindingList& SettingBindingList::Float(const QString& key, double& target, double minimum, double maximum)
{
    Add(key, SettingKind::Float, &target);
    bindings_.back().FloatMinimum = minimum;
    bindings_.back().FloatMaximum = maximum;
    return *this;
}

SettingBindingList& SettingBindingList::Text(const QString& key, QString& target, int keepLength)
{
    Add(key, SettingKind::Text, &target);
    bindings_.back().KeepLength = keepLength;
    return *this;
}

SettingBindingList& SettingBindingList::Secret(const QString& key, QString& target)
{
    Add(key, SettingKind::Text, &target);
    // The kind stays Text, so SettingStoredText returns the wrapped value as it is; code that logs
    // must look at this flag.
    bindings_.back().Secret = true;
    return *this;
}

SettingBindingList& SettingBindingList::List(const QString& key, QStringList& target)
{
    return Add(key, SettingKind::CommaList, &target);
}

SettingBindingList& SettingBindingList::Security(const QString& key, QString& target)
{
    return Add(key, SettingKind::SecurityName, &target);
}

SettingBindingList& SettingBindingList::Font(const QString& name, SettingsFont& font)
{
    Text(name + QStringLiteral(" Name"), font.Name);
    constexpr int kLargestPointSize = 200;
    Ranged(name + QStringLiteral(" Size"), font.Size, 1, kLargestPointSize);
    // For the name "Axis" the keys are "Axis Name", "Axis Size" and "Axis Color"; a ReadOnly()
    // chained after Font marks the colour key alone.
    return Colour(name + QStringLiteral(" Color"), font.Color);
}

SettingBindingList& SettingBindingList::ReadOnly()
{
    // Overrides the section's access for one entry. At least one key must have been added, since
    // back() on an empty vector is undefined.
    bindings_.back().Access = SettingAccess::ReadOnly;
    return *this;
}

SettingBindingList& SettingBindingList::WriteOnly()
{
    bindings_.back().Access = SettingAccess::WriteOnly;
    return *this;
}

QString SettingStoredText(const SettingBinding& b)
{
    // Kind decides which pointer is taken from Target; std::get throws when the two disagree, so a
    // new kind needs a matching target type. Ranges are not applied here.
    switch (b.Kind) {
    case SettingKind::RangedInteger:
        return QString::number(*std::get<int*>(b.Target));
    case SettingKind::Boolean:
        return *std::get<bool*>(b.Target) ? QStringLiteral("1") : QStringLiteral("0");
    case SettingKind::ZeroOrOne:
        return *std::get<int*>(b.Target) != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case SettingKind::Float:
        return FormatIniFloat(*std::get<double*>(b.Target));
    case SettingKind::Text:
    case SettingKind::SecurityName:
        return *std::get<QString*>(b.Target);
    case SettingKind::CommaList:
        return JoinCommaItems(*std::get<QStringList*>(b.Target));
    }
    return {};
}

std::vector<SettingBinding> SettingBindings(ProgramSettings& s)
{
    using Group = void (*)(SettingBindingList&, ProgramSettings&);
    // A Bind function missing from this array has its keys in neither table, because the write
    // order is made from this one.
    static constexpr Group kReadingOrder[] = {
        BindPreferencesGeometry,
        BindHistory,
        BindPreferencesFolders,
        BindGeneralOptionsDates,
        BindFormatDate,
        BindPrompts,
        BindPreferencesFiles,
        BindSounds,
        BindParameterDefaults,
        BindGeneralOptionsPort,
        BindExportOptions,
        BindSummaryDisplay,
        BindValuesDisplay,
        BindStatisticsDisplayFont,
        BindViewHowAfterRead,
        BindStatisticsDisplayRest,
        BindGraphDisplayView,
        BindCopyToExcel,
        BindCopyToClipboard,
        BindGraphDisplayColours,
        BindPrinting,
        BindViewFlags,
        BindComments,
        BindSummary,
        BindAutoMode,
        BindFiles,
        BindStatistics,
        BindEmail,
        BindWeb,
        BindWebQueues,
        BindWebStoreAddress,
        BindEditComments,
        BindHTTPProxy,
        BindInfo,
        BindGeneral,
        BindNPS,
        BindToolbars,
        BindSequenceNumber,
    };
    SettingBindingList list;
    for (Group group : kReadingOrder)
        group(list, s);
    // Bindings() returns a reference, so without the move the whole vector would be copied from a
    // list about to be destroyed.
    return std::move(list.Bindings());
}

namespace {

using Bindings = std::vector<SettingBinding>;

Bindings::iterator Find(Bindings& bindings, const QString& section, const QString& key)
{
    return std::find_if(bindings.begin(), bindings.end(),
                        [&](const SettingBinding& b) { return b.Section == section && b.Key == key; });
}

// Moves the keys [first, last] of a section so that they stand right before `beforeKey` of `beforeSection`.
void MoveBefore(Bindings& bindings, const QString& section, const QString& first, const QString& last,
                const QString& beforeSection, const QString& beforeKey)
{
    auto from = Find(bindings, section, first);
    auto to = Find(bindings, section, last);
    auto before = Find(bindings, beforeSection, beforeKey);
    // A key that is not found leaves the order as it was, so a renamed key must be renamed in the
    // calls below too.
    if (from == bindings.end() || to == bindings.end() || before == bindings.end())
        return;
    // Makes the range half-open. `first` must not come after `last`, and `beforeKey` must lie
    // outside the range.
    ++to;
    // With A B C D, moving C before A rotates to C A B D; moving A before D rotates to B C A D.
    if (before < from)
        std::rotate(before, from, to);
    else
        std::rotate(from, to, before);
}

} // namespace

std::vector<SettingBinding> SettingBindingsInWriteOrder(ProgramSettings& s)
{
    Bindings bindings = SettingBindings(s);
    const QString preferences = QStringLiteral("Preferences");
    MoveBefore(bindings, preferences, QStringLiteral("FormState"), QStringLiteral("FormState"), preferences,
               QStringLiteral("Left"));
    MoveBefore(bindings, QStringLiteral("View"), QStringLiteral("ViewHowAfterRead"),
               QStringLiteral("ViewHowAfterRead"), QStringLiteral("View"), QStringLiteral("ShowMinAndMax"));
    // Moves everything between the two address keys as one block, so they must stay next to each
    // other in the table.
    MoveBefore(bindings, QStringLiteral("Web"), QStringLiteral("KelvanorixURL"),
               QStringLiteral("KelvanorixURLHistory"), QStringLiteral("Tracking"),
               QStringLiteral("QueuePurgeAge"));
    // BindSequenceNumber runs last, after the toolbars; this lifts its key ahead of the section
    // "ToolbarsMenuToolbar".
    MoveBefore(bindings, QStringLiteral("Auto Mode"), QStringLiteral("Sequence Number"),
               QStringLiteral("Sequence Number"), QStringLiteral("Toolbars") + ToolbarNames()[0],
               QStringLiteral("Locked"));
    return bindings;
}

} // namespace kvw
