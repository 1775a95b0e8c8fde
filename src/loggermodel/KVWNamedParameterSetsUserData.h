#pragma once

// The name of the parameter set a logger was programmed from, kept in its user data as a line
// "#name rest" ("#'my set' rest" when the name holds a blank or a quote), normally line 5; the
// colour descriptions and matching of the colour checks; and the comparison of two sets.

#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace kvw {

QString ExtractNPSNameFromLine(const QString& line);
QString StripNPSNameFromLine(const QString& line);
// A blank name adds nothing: the line would read back as naming the first word of the rest.
QString ComposeNPSNameLine(const QString& rest, const QString& name);
QString FindNPSNameInLines(const QStringList& lines);

// The lines of the parameters dialog's user-data memo; a line number is 0-based.
QString FindNPSNameInMemo(const QStringList* memo);
void PutNPSNameInUserDataMemoLine5(QStringList& memo, const QString& name);
void RemoveNPSNamesFromUserDataMemo(QStringList& memo);
void SetNPSNameInUserDataMemo(QStringList& memo, const QString& name);
QString GetMemoLine(const QStringList* memo, int index);
void SetMemoLine(QStringList& memo, int index, const QString& text);
void AddMemoLine(QStringList& memo, const QString& text);
void ClearMemoLines(QStringList& memo);

// The same on a comma text of user-data lines.
void RemoveNPSNamesFromUserData(QString& userData);
void SetNPSNameInUserData(QString& userData, const QString& name);
void EncodeNPSUserDataMetaStrings(TNamedParameterSet& set, const QString& serialNumber, const QString& tsn,
                                  const QString& firmware, const QString& owner);
// The same under the name (and argument order) the parameters dialog knows it by.
inline void ExpandNPSUserDataMetaStrings(TNamedParameterSet& set, const QString& owner,
                                         const QString& firmware, const QString& tsn,
                                         const QString& serialNumber)
{
    EncodeNPSUserDataMetaStrings(set, serialNumber, tsn, firmware, owner);
}

QString NPSColourDescription(std::int32_t code);
QString CaseColourDescription(std::int32_t colour);
bool CaseColoursMatch(std::int32_t a, std::int32_t b);

// True when the sets agree in every compared parameter; otherwise each difference is a line
// "\t<parameter>: (<label A>: <A>, <label B>: <B>)\r" of `differences`.
bool CompareNamedParameterSets(const QString& caller, const QString& labelA, const TNamedParameterSet& a,
                               QString& differences, const TNamedParameterSet& b, const QString& labelB);

} // namespace kvw
