#pragma once

#include "settings/ProgramSettings.h"

#include <QString>
#include <variant>
#include <vector>

namespace kvw {

enum class SettingKind
{
    RangedInteger, // integer clamped into [Minimum, Maximum]
    Boolean,       // "1" / "0"; any non-zero integer reads as on
    ZeroOrOne,     // an integer stored as 0 or 1; any non-zero integer reads as 1
    Float,         // "." written, "." or "," read; clamped into [FloatMinimum, FloatMaximum]
    Text,          // as it stands; KeepLength > 0 cuts it when read
    CommaList,     // a list stored as its comma text
    SecurityName,  // "None", "TLS" or "SSL"; any other text reads as "None"
};

enum class SettingAccess
{
    ReadWrite,
    ReadOnly,
    WriteOnly
};

using SettingTarget = std::variant<int*, bool*, double*, QString*, QStringList*>;

// X11 keeps window positions and sizes in 16 bits.
inline constexpr int kLeastWindowCoordinate = -32768;
inline constexpr int kGreatestWindowCoordinate = 32767;

// One key of the settings file bound to the program-wide variable that holds it.
struct SettingBinding
{
    QString Section;
    QString Key;
    SettingKind Kind = SettingKind::RangedInteger;
    SettingTarget Target;
    int Minimum = 0;
    int Maximum = 0;
    double FloatMinimum = 0.0;
    double FloatMaximum = 0.0;
    int KeepLength = 0;
    SettingAccess Access = SettingAccess::ReadWrite;
    bool Secret = false; // a wrapped password or key: its value never reaches a log line
};

// Every key the table reader and writer handle, in reading order. Not in the table, because
// they have rules of their own: [Parameter Defaults] "SamplePeriod" / "StartDelay" and their
// older forms, [Distributor], [Serial Ports] and [Built-in Keys].
std::vector<SettingBinding> SettingBindings(ProgramSettings& settings);

// The same keys in the order the writer uses; it differs from the reading order only where a
// file lacks a section.
std::vector<SettingBinding> SettingBindingsInWriteOrder(ProgramSettings& settings);

// The text the file stores for the bound variable's current value.
QString SettingStoredText(const SettingBinding& binding);

// Builds a table section by section.
class SettingBindingList
{
public:
    // Keys added after this belong to the section; `access` marks them all (ReadOnly for a section
    // that is never written).
    SettingBindingList& Section(const QString& section, SettingAccess access = SettingAccess::ReadWrite);
    // Every number has its range: a value from the file outside it is clamped into it.
    SettingBindingList& Ranged(const QString& key, int& target, int minimum, int maximum);
    // A Windows colour value (blue * 65536 + green * 256 + red).
    SettingBindingList& Colour(const QString& key, int& target);
    SettingBindingList& Boolean(const QString& key, bool& target);
    SettingBindingList& ZeroOrOne(const QString& key, int& target);
    SettingBindingList& Float(const QString& key, double& target, double minimum, double maximum);
    SettingBindingList& Text(const QString& key, QString& target, int keepLength = 0);
    SettingBindingList& Secret(const QString& key, QString& target);
    SettingBindingList& List(const QString& key, QStringList& target);
    SettingBindingList& Security(const QString& key, QString& target);
    SettingBindingList& Font(const QString& name, SettingsFont& font);
    // Marks the key added last.
    SettingBindingList& ReadOnly();
    SettingBindingList& WriteOnly();

    std::vector<SettingBinding>& Bindings() { return bindings_; }

private:
    SettingBindingList& Add(const QString& key, SettingKind kind, SettingTarget target);
    QString section_;
    SettingAccess access_ = SettingAccess::ReadWrite;
    std::vector<SettingBinding> bindings_;
};

// The groups of keys, in the order they are read (split where the reading order interleaves sections).
void BindPreferencesGeometry(SettingBindingList& list, ProgramSettings& s);
void BindHistory(SettingBindingList& list, ProgramSettings& s);
void BindPreferencesFolders(SettingBindingList& list, ProgramSettings& s);
void BindGeneralOptionsDates(SettingBindingList& list, ProgramSettings& s);
void BindFormatDate(SettingBindingList& list, ProgramSettings& s);
void BindPrompts(SettingBindingList& list, ProgramSettings& s);
void BindPreferencesFiles(SettingBindingList& list, ProgramSettings& s);
void BindSounds(SettingBindingList& list, ProgramSettings& s);
void BindParameterDefaults(SettingBindingList& list, ProgramSettings& s);
void BindGeneralOptionsPort(SettingBindingList& list, ProgramSettings& s);
void BindExportOptions(SettingBindingList& list, ProgramSettings& s);
void BindSummaryDisplay(SettingBindingList& list, ProgramSettings& s);
void BindValuesDisplay(SettingBindingList& list, ProgramSettings& s);
void BindStatisticsDisplayFont(SettingBindingList& list, ProgramSettings& s);
void BindViewHowAfterRead(SettingBindingList& list, ProgramSettings& s);
void BindStatisticsDisplayRest(SettingBindingList& list, ProgramSettings& s);
void BindGraphDisplayView(SettingBindingList& list, ProgramSettings& s);
void BindCopyToExcel(SettingBindingList& list, ProgramSettings& s);
void BindCopyToClipboard(SettingBindingList& list, ProgramSettings& s);
void BindGraphDisplayColours(SettingBindingList& list, ProgramSettings& s);
void BindPrinting(SettingBindingList& list, ProgramSettings& s);
void BindViewFlags(SettingBindingList& list, ProgramSettings& s);
void BindComments(SettingBindingList& list, ProgramSettings& s);
void BindSummary(SettingBindingList& list, ProgramSettings& s);
void BindAutoMode(SettingBindingList& list, ProgramSettings& s);
void BindFiles(SettingBindingList& list, ProgramSettings& s);
void BindStatistics(SettingBindingList& list, ProgramSettings& s);
void BindEmail(SettingBindingList& list, ProgramSettings& s);
void BindWeb(SettingBindingList& list, ProgramSettings& s);
void BindWebQueues(SettingBindingList& list, ProgramSettings& s); // [Tracking] to [Web List]
void BindWebStoreAddress(SettingBindingList& list, ProgramSettings& s);
void BindEditComments(SettingBindingList& list, ProgramSettings& s);
void BindHTTPProxy(SettingBindingList& list, ProgramSettings& s);
void BindInfo(SettingBindingList& list, ProgramSettings& s);
void BindGeneral(SettingBindingList& list, ProgramSettings& s);
void BindNPS(SettingBindingList& list, ProgramSettings& s);
void BindToolbars(SettingBindingList& list, ProgramSettings& s);
void BindSequenceNumber(SettingBindingList& list, ProgramSettings& s);

} // namespace kvw
