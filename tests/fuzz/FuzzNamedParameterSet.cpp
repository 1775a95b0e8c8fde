// Parameter-set files: any bytes read as a set or fail; a set read saves and reads back as the
// same set, to the digits its reals are saved with (a pass phrase too long to wrap is refused
// rather than saved in the clear).

#include "FuzzSupport.h"

#include "foundation/KV6DataFileMetaDataRoutines.h"
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QFile>

#include <cmath>

using namespace kvw;

namespace {

// Reals are saved with 15 significant digits, as the files have always held them.
bool Same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b)) || std::abs(a - b) <= 1e-14 * std::max(std::abs(a), std::abs(b));
}

// The sets compared with a NaN equal to a NaN and reals to their saved digits.
bool SameSet(const TNamedParameterSet& a, TNamedParameterSet b)
{
    for (auto field : {&TNamedParameterSet::Created, &TNamedParameterSet::Modified, &TNamedParameterSet::Accessed,
                       &TNamedParameterSet::SamplePeriod, &TNamedParameterSet::StartDelay,
                       &TNamedParameterSet::StartOnUTCDateTime, &TNamedParameterSet::MinTemperature,
                       &TNamedParameterSet::Resolution})
        if (Same(a.*field, b.*field))
            b.*field = a.*field;
    for (std::size_t i = 0; i < kNPSChannelCount; ++i) {
        if (Same(a.UpperLimit[i], b.UpperLimit[i]))
            b.UpperLimit[i] = a.UpperLimit[i];
        if (Same(a.LowerLimit[i], b.LowerLimit[i]))
            b.LowerLimit[i] = a.LowerLimit[i];
    }
    return a == b;
}

// The names of the fields that differ, for the failure's text.
QString Differences(const TNamedParameterSet& a, const TNamedParameterSet& b)
{
    QStringList names;
#define KVW_COMPARE(field) \
    if (!(a.field == b.field)) \
        names << QStringLiteral(#field);
    KVW_COMPARE(ID) KVW_COMPARE(Colour) KVW_COMPARE(Created) KVW_COMPARE(Modified) KVW_COMPARE(Accessed)
    KVW_COMPARE(CaseAppearance) KVW_COMPARE(UserData) KVW_COMPARE(Password) KVW_COMPARE(LoggingMode)
    KVW_COMPARE(SamplePeriod) KVW_COMPARE(StartDelay) KVW_COMPARE(StartOnDateTimeEnable)
    KVW_COMPARE(StartOnUTCDateTime) KVW_COMPARE(LoopOverwrite) KVW_COMPARE(MinTemperature) KVW_COMPARE(Resolution)
    KVW_COMPARE(Fahrenheit) KVW_COMPARE(LoggedParameter) KVW_COMPARE(UpperLimit) KVW_COMPARE(LowerLimit)
    KVW_COMPARE(AlarmDelay) KVW_COMPARE(SREEnable) KVW_COMPARE(SRELimit) KVW_COMPARE(SREDelay)
#undef KVW_COMPARE
    return names.join(QStringLiteral(", "));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString input = fuzz::WriteInputFile(fuzz::InputBytes(data, size), QStringLiteral(".nps"));
    TNamedParameterSet set;
    if (!ReadNPSFile(QStringLiteral("fuzz"), input, set))
        return 0;
    const QString saved = fuzz::ScratchPath(QStringLiteral("saved.nps"));
    QFile::remove(saved);
    QString errorText;
    QString errorKind;
    const bool savedOK = NPSSaveOK(QStringLiteral("fuzz"), set.ID, saved, errorText, errorKind, set);
    const bool wrappable = set.Password.toUtf8().size() <= MaxSettingTextLength;
    KVW_FUZZ_EXPECT(savedOK == wrappable, QStringLiteral("saving a set read gives %1: %2 %3")
                                              .arg(savedOK)
                                              .arg(errorKind, errorText));
    if (!savedOK)
        return 0;
    TNamedParameterSet reread;
    reread.CaseAppearance = set.CaseAppearance;  // kept by the program, not by the file
    KVW_FUZZ_EXPECT(ReadNPSFile(QStringLiteral("fuzz"), saved, reread), QStringLiteral("the saved set does not read"));
    KVW_FUZZ_EXPECT(SameSet(set, reread), QStringLiteral("the saved set reads back with other ") + Differences(set, reread));
    return 0;
}
