#include "loggermodel/KVWNamedParameterSetsUserData.h"

#include "foundation/FormattingUtilities.h"
#include "foundation/ODShell.h"
#include "foundation/StringUtilities.h"
#include "foundation/TimingUtilities.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarations.h"
#include "loggermodel/MetaStringsRoutines.h"

namespace kvw {

namespace {

// Counts from 0 for memo lists; comma text counts from 1, so its callers add 1.
constexpr int kNameLineIndex = 4; // line 5
constexpr QChar kQuote(u'\'');

// Whatever ends a token here must also make NeedsQuotes return true, or a name would be cut short
// when it is read back.
bool EndsUnquotedName(QChar ch)
{
    return ch == u' ' || ch == u'\t' || ch.isNull();
}

// Where the name token starts and ends in a "#" line, and the name it holds.
struct TNameToken
{
    // Offset of the first character after the token. It can be nonzero without a name: a lone "#"
    // gives 1, which is why StripNPSNameFromLine tests Name instead.
    qsizetype End = 0;
    QString Name;
};

// The "#" must be the very first character. In "#  Abc note" the spaces after it are skipped, Name
// is Abc and End is 6, so the text after the token starts with its space.
TNameToken ParseNameToken(const QString& line)
{
    TNameToken token;
    if (line.isEmpty() || line.at(0) != u'#')
        return token;
    qsizetype i = 1;
    while (i < line.size() && line.at(i) == u' ')
        ++i;
    if (i < line.size() && line.at(i) == kQuote) {
        // A doubled quote stands for one quote within the name and a single one closes it. Without
        // a closing quote the rest of the line belongs to the name and End is the line's length.
        for (++i; i < line.size(); ++i) {
            if (line.at(i) != kQuote) {
                token.Name += line.at(i);
            } else if (i + 1 < line.size() && line.at(i + 1) == kQuote) {
                token.Name += kQuote;
                ++i;
            } else {
                ++i; // the closing quote
                break;
            }
        }
    } else {
        while (i < line.size() && !EndsUnquotedName(line.at(i)))
            token.Name += line.at(i++);
    }
    token.End = i;
    return token;
}

// A name that an unquoted token could not carry whole.
bool NeedsQuotes(const QString& name)
{
    // Codes up to 32 cover the space, the tab, the null character and the other control
    // characters, so every character that ends an unquoted name is included. A quote counts
    // anywhere in the name, though only a leading one would mislead the parser.
    return std::any_of(name.cbegin(), name.cend(),
                       [](QChar ch) { return ch == kQuote || ch.unicode() <= 32; });
}

QString OnOff(bool value)
{
    return value ? QStringLiteral("ON") : QStringLiteral("OFF");
}
QString TwoDecimals(double value)
{
    return SafeFormat(QStringLiteral("%1.2f"), {value});
}
QString Decimal(std::int32_t value)
{
    return QString::number(value);
}

// Collects the differences of one comparison. Equality starts true and is only ever cleared, so
// the order of the calls affects the order of the report and not the verdict.
class TSetComparison
{
public:
    TSetComparison(const QString& caller, const QString& labelA, const QString& labelB, QString& differences)
        : caller_(caller), labelA_(labelA), labelB_(labelB), differences_(differences)
    {
        differences_.clear();
    }

    // Values are compared as the text the user would see, ignoring case, so two that print alike
    // are equal.
    void Compare(const QString& parameter, const QString& a, const QString& b)
    {
        if (a.compare(b, Qt::CaseInsensitive) == 0)
            return;
        if (GetNPSDebugFlag())
            NPSDebugLogFmt(QStringLiteral("%s/%s: Difference in parameter \"%s\": %s vs %s"),
                           {caller_, "NPSCompare", parameter, a, b});
        differences_ +=
            SafeFormat(QStringLiteral("\t%s: (%s: %s, %s: %s)\r"), {parameter, labelA_, a, labelB_, b});
        equal_ = false;
    }

    void CompareColours(std::int32_t a, std::int32_t b)
    {
        // Colours are compared by the name of the nearest case colour, so different codes that
        // fall to the same name are no difference.
        const QString nameA = NearestCaseColourName(static_cast<TColor>(NPSColourToColour(a)));
        const QString nameB = NearestCaseColourName(static_cast<TColor>(NPSColourToColour(b)));
        if (nameA.compare(nameB, Qt::CaseInsensitive) == 0)
            return;
        differences_ += SafeFormat(QStringLiteral("\t%s: %s %s (= %s), %s %s (= %s))\r"),
                                   {"Colour", labelA_, NPSColourCodeText(a),
                                    NearestCaseColourName(static_cast<TColor>(a)), labelB_,
                                    NPSColourCodeText(b), NearestCaseColourName(static_cast<TColor>(b))});
        equal_ = false;
    }

    bool Equal() const { return equal_; }

private:
    QString caller_;
    QString labelA_;
    QString labelB_;
    // A reference to the caller's string, which must outlive this object and is emptied by the
    // constructor.
    QString& differences_;
    bool equal_ = true;
};

struct TFlagName
{
    const char* parameter;
    bool TNamedParameterSet::*field;
};

// A flag is compared only if it is listed here; the texts are labels for the report and
// independent of the keys in the files.
constexpr TFlagName kComparedFlags[] = {
    {"Loop Overwrite", &TNamedParameterSet::LoopOverwrite},
    {"Start With Button", &TNamedParameterSet::StartWithButton},
    {"Stop With Button", &TNamedParameterSet::StopWithButton},
    {"Mark With Button", &TNamedParameterSet::MarkWithButton},
    {"Reuse With Button", &TNamedParameterSet::ReuseWithButton},
    {"Mark With Event", &TNamedParameterSet::MarkWithEvent},
    {"Enable LED", &TNamedParameterSet::EnableLED},
    {"Lower Limit External Alarm", &TNamedParameterSet::LowerLimitExternalAlarm},
    {"Upper Limit External Alarm", &TNamedParameterSet::UpperLimitExternalAlarm},
    {"SRE External Alarm", &TNamedParameterSet::SREExternalAlarm},
    {"Low Battery External Alarm", &TNamedParameterSet::LowBatteryExternalAlarm},
    {"Start On Date Enable", &TNamedParameterSet::StartOnDateTimeEnable},
};

// Channel limits are compared for the logging modes that use the channel.
struct TChannelRow
{
    // The mode that both sets must have for the row to apply. Channel counts from 1, and Prefix
    // starts each label.
    std::uint8_t LoggingMode;
    int Channel;
    const char* Prefix;
};

// A mode with several channels has several rows: mode 3 compares channels 1 and 2, mode 5 channels
// 1 and 3, and mode 4 channel 3 alone.
constexpr TChannelRow kChannelRows[] = {
    {1, 1, "Temperature"},   {2, 2, "Humidity"},    {3, 1, "Temperature"},   {3, 2, "Humidity"},
    {4, 3, "Temperature 2"}, {5, 1, "Temperature"}, {5, 3, "Temperature 2"},
};

void CompareChannel(TSetComparison& comparison, const TChannelRow& row, const TNamedParameterSet& a,
                    const TNamedParameterSet& b)
{
    const auto i = static_cast<std::size_t>(row.Channel - 1);
    const QString prefix = QString::fromLatin1(row.Prefix);
    // Limits are rounded to two decimals before comparing: 25.001 and 25.004 both read 25.00 and
    // count as equal.
    comparison.Compare(prefix + QStringLiteral(" Upper Limit"), TwoDecimals(a.UpperLimit[i]),
                       TwoDecimals(b.UpperLimit[i]));
    comparison.Compare(prefix + QStringLiteral(" Lower Limit"), TwoDecimals(a.LowerLimit[i]),
                       TwoDecimals(b.LowerLimit[i]));
    comparison.Compare(prefix + QStringLiteral(" Alarm Delay"), Decimal(a.AlarmDelay[i]),
                       Decimal(b.AlarmDelay[i]));
    comparison.Compare(prefix + QStringLiteral(" SRE Delay"), Decimal(a.SREDelay[i]), Decimal(b.SREDelay[i]));
    comparison.Compare(prefix + QStringLiteral(" SRE Limit"), Decimal(a.SRELimit[i]), Decimal(b.SRELimit[i]));
    comparison.Compare(prefix + QStringLiteral(" SRE Enable"), OnOff(a.SREEnable[i]), OnOff(b.SREEnable[i]));
}

QString StartOnDateText(TDateTime utc)
{
    return ShortDateShortTimeText(utc) + QStringLiteral(" UTC");
}

} // namespace

QString ExtractNPSNameFromLine(const QString& line)
{
    return ParseNameToken(line).Name;
}

QString StripNPSNameFromLine(const QString& line)
{
    const TNameToken token = ParseNameToken(line);
    // A line without a name comes back whole, even if it starts with "#". From "#Abc note" the
    // result is " note", with the space kept.
    return token.Name.isEmpty() ? line : line.mid(token.End);
}

// Puts the name in front of the remaining text. The rest should have been stripped before: with
// "#Old note" as rest and New as name the line becomes "#New #Old note".
QString ComposeNPSNameLine(const QString& rest, const QString& name)
{
    if (IsBlank(name))
        return rest;
    if (NeedsQuotes(name)) {
        QString quoted = name;
        // Quotes within the name are doubled for the parser: O'Brien becomes #'O''Brien'. The
        // closing quote marks the end, so the rest follows without a separator and returns
        // unchanged when stripped.
        quoted.replace(kQuote, QStringLiteral("''"));
        return u'#' + kQuote + quoted + kQuote + rest;
    }
    // The space is needed to end an unquoted name. Trimming the rest keeps the gap left by an
    // earlier name from growing with each change.
    return u'#' + name + u' ' + rest.trimmed();
}

QString FindNPSNameInLines(const QStringList& lines)
{
    // Searched from the end, so if several lines hold a name the last one wins.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString name = ExtractNPSNameFromLine(lines.at(i));
        if (!name.isEmpty())
            return name;
    }
    return QString();
}

QString FindNPSNameInMemo(const QStringList* memo)
{
    return memo != nullptr ? FindNPSNameInLines(*memo) : QString();
}

QString GetMemoLine(const QStringList* memo, int index)
{
    // A null memo or an index outside it reads as an empty line.
    return memo != nullptr && index >= 0 && index < memo->size() ? memo->at(index) : QString();
}

void SetMemoLine(QStringList& memo, int index, const QString& text)
{
    if (index < 0)
        return;
    // Missing lines are added empty: writing index 4 of a memo with two lines first appends three.
    while (memo.size() <= index)
        memo.append(QString());
    memo[index] = text;
}

void AddMemoLine(QStringList& memo, const QString& text)
{
    memo.append(text);
}
void ClearMemoLines(QStringList& memo)
{
    memo.clear();
}

void PutNPSNameInUserDataMemoLine5(QStringList& memo, const QString& name)
{
    SetMemoLine(memo, kNameLineIndex, ComposeNPSNameLine(GetMemoLine(&memo, kNameLineIndex), name));
}

void RemoveNPSNamesFromUserDataMemo(QStringList& memo)
{
    for (QString& line : memo)
        line = StripNPSNameFromLine(line);
}

void SetNPSNameInUserDataMemo(QStringList& memo, const QString& name)
{
    if (!FindNPSNameInMemo(&memo).isEmpty())
        RemoveNPSNamesFromUserDataMemo(memo);
    PutNPSNameInUserDataMemoLine5(memo, name);
}

void RemoveNPSNamesFromUserData(QString& userData)
{
    const int count = CommaTextFieldCount(userData);
    for (int n = 1; n <= count; ++n)
        SetCommaTextField(userData, n, StripNPSNameFromLine(GetCommaTextField(userData, n)));
}

void SetNPSNameInUserData(QString& userData, const QString& name)
{
    // Stripping comes first so that only one name remains; with a blank name the call amounts to a
    // removal.
    RemoveNPSNamesFromUserData(userData);
    SetCommaTextField(userData, kNameLineIndex + 1,
                      ComposeNPSNameLine(GetCommaTextField(userData, kNameLineIndex + 1), name));
}

void EncodeNPSUserDataMetaStrings(TNamedParameterSet& set, const QString& serialNumber, const QString& tsn,
                                  const QString& firmware, const QString& owner)
{
    // The count is taken once before the loop, as each field is replaced in its own place.
    const int count = CommaTextFieldCount(set.UserData);
    for (int n = 1; n <= count; ++n)
        SetCommaTextField(set.UserData, n,
                          EncodeUserDataMetaStrings(GetCommaTextField(set.UserData, n), serialNumber, tsn,
                                                    firmware, owner));
}

QString NPSColourDescription(std::int32_t code)
{
    const auto colour = static_cast<TColor>(NPSColourToColour(code));
    // Made unsigned so that a negative code prints as its bit pattern: -1 appears as 4294967295.
    const auto value = static_cast<std::uint32_t>(code);
    return SafeFormat(QStringLiteral("$%8.8x (%.9u): %s (as TColor %s, base = %s, hue base=%s )"),
                      {value, value, NPSColourDescriptionName(code), ColourDisplayName(colour),
                       NearestCaseColourName(colour), NearestCaseColourNameByHue(colour)});
}

QString CaseColourDescription(std::int32_t colour)
{
    const auto value = static_cast<std::uint32_t>(colour);
    return SafeFormat(QStringLiteral("$%8.8x (%.9u): %s (base = %s)"),
                      {value, value, ColourDisplayName(value), NearestCaseColourName(value)});
}

bool CaseColoursMatch(std::int32_t a, std::int32_t b)
{
    const int pa = NearestCaseColourIndex(static_cast<TColor>(a));
    const int pb = NearestCaseColourIndex(static_cast<TColor>(b));
    const int ha = NearestCaseColourIndexByHue(static_cast<TColor>(a));
    const int hb = NearestCaseColourIndexByHue(static_cast<TColor>(b));
    // Index 0 from the hue search is treated as no usable hue, so two such colours do not match on
    // that alone and only the nearest-colour index decides. Otherwise agreement in either index is
    // enough.
    if (ha == 0 || hb == 0)
        return pa == pb;
    return pa == pb || ha == hb;
}

bool CompareNamedParameterSets(const QString& caller, const QString& labelA, const TNamedParameterSet& a,
                               QString& differences, const TNamedParameterSet& b, const QString& labelB)
{
    TSetComparison comparison(caller, labelA, labelB, differences);
    comparison.CompareColours(a.Colour, b.Colour);
    for (int n = 1; n <= 4; ++n) {
        const auto line = [n](const TNamedParameterSet& set) {
            return SafeFormat(QStringLiteral("\"%s\""), {GetCommaTextField(set.UserData, n).trimmed()});
        };
        comparison.Compare(SafeFormat(QStringLiteral("%s Line %d"), {"User Data", n}), line(a), line(b));
    }
    comparison.Compare(QStringLiteral("Logging Mode"), LoggingModeName(a.LoggingMode),
                       LoggingModeName(b.LoggingMode));
    comparison.Compare(QStringLiteral("Sample Period"), CompactDurationText(a.SamplePeriod),
                       CompactDurationText(b.SamplePeriod));
    comparison.Compare(QStringLiteral("Start Delay"), CompactDurationText(a.StartDelay),
                       CompactDurationText(b.StartDelay));
    for (const TFlagName& flag : kComparedFlags)
        comparison.Compare(QString::fromLatin1(flag.parameter), OnOff(a.*flag.field), OnOff(b.*flag.field));
    // The date matters only when both sets use it; if just one does, the flag comparison above has
    // already reported a difference.
    if (a.StartOnDateTimeEnable && b.StartOnDateTimeEnable)
        comparison.Compare(QStringLiteral("Start On Date"), StartOnDateText(a.StartOnUTCDateTime),
                           StartOnDateText(b.StartOnUTCDateTime));
    comparison.Compare(QStringLiteral("Minimum Temperature"), TwoDecimals(a.MinTemperature),
                       TwoDecimals(b.MinTemperature));
    comparison.Compare(QStringLiteral("Resolution"), TwoDecimals(a.Resolution), TwoDecimals(b.Resolution));
    comparison.Compare(QStringLiteral("Fahrenheit"), OnOff(a.Fahrenheit), OnOff(b.Fahrenheit));
    // With different logging modes no row applies, and the mode itself has already been reported,
    // so limits of unlike channels are not set against each other.
    for (const TChannelRow& row : kChannelRows)
        if (a.LoggingMode == row.LoggingMode && b.LoggingMode == row.LoggingMode)
            CompareChannel(comparison, row, a, b);
    return comparison.Equal();
}

} // namespace kvw
