/*
 * Supplies the program's version, formats versions as text, and parses and compares them. The
 * program's texts all derive from GetProgramVersion, so the numbers set by the build are read in
 * one place. Parsing never fails: what cannot be read is left as zero.
 */
#include "foundation/VersionUtilities.h"

#include "foundation/DateTimeValue.h"
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace kvw {

namespace {

constexpr std::int64_t kMaximumPart = 65535;
constexpr int kPartCount = 4;
constexpr const char* kBuildSuffix = "QXN";

}  // namespace

TVersionNumber GetProgramVersion()
{
    // Brace initialisation refuses to narrow, so a build constant that does not fit 16 bits stops
    // the compilation.
    return {KVW_VERSION_MAJOR, KVW_VERSION_MINOR, KVW_VERSION_RELEASE, KVW_VERSION_BUILD};
}

TVersionNumber GetProgramVersionRecord()
{
    return GetProgramVersion();
}

QString VersionToShortText(const TVersionNumber& v)
{
    return QStringLiteral("%1.%2").arg(v.major).arg(v.minor);
}

QString VersionToText(const TVersionNumber& v)
{
    return QStringLiteral("%1.%2.%3.%4").arg(v.major).arg(v.minor).arg(v.release).arg(v.build);
}

QString VersionToPaddedText(const TVersionNumber& v)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(v.major)
        .arg(v.minor, 2, 10, QChar(u'0'))
        .arg(v.release)
        .arg(v.build, 3, 10, QChar(u'0'));
}

QString ProgramShortVersionText()
{
    return VersionToShortText(GetProgramVersion());
}

QString ProgramVersionText()
{
    return VersionToText(GetProgramVersion());
}

QString ProgramFullVersionText()
{
    return ProgramVersionText() + u'-' + QLatin1String(kBuildSuffix);
}

QString ProgramVersionPaddedText()
{
    return VersionToPaddedText(GetProgramVersion());
}

std::uint16_t ProgramBuildNumber()
{
    return GetProgramVersion().build;
}

QString ProgramBuildNumberText()
{
    return QString::number(ProgramBuildNumber());
}

TDateTime ProgramFileDate()
{
    // Qt can give the program's path only once the application object exists.
    if (QCoreApplication::instance() == nullptr)
        return 0.0;
    const QFileInfo file(QCoreApplication::applicationFilePath());
    if (!file.exists())
        return 0.0;
    return QDateTimeToDateTime(file.lastModified().toLocalTime());
}

TVersionNumber TextToVersion(const QString& text)
{
    std::array<std::uint16_t, kPartCount> parts{};
    qsizetype position = 0;
    for (int part = 0; part < kPartCount; ++part) {
        std::int64_t value = 0;
        while (position < text.size() && text[position] >= u'0' && text[position] <= u'9') {
            // Saturate so that a long run of digits cannot overflow.
            value = std::min<std::int64_t>(value * 10 + (text[position].unicode() - u'0'), kMaximumPart + 1);
            ++position;
        }
        parts[static_cast<std::size_t>(part)] = value > kMaximumPart ? 0 : static_cast<std::uint16_t>(value);
        if (position >= text.size() || text[position] != u'.')
            break;
        ++position;
    }
    return {parts[0], parts[1], parts[2], parts[3]};
}

int CompareVersions(const TVersionNumber& a, const TVersionNumber& b)
{
    const std::array<std::uint16_t, kPartCount> left{a.major, a.minor, a.release, a.build};
    const std::array<std::uint16_t, kPartCount> right{b.major, b.minor, b.release, b.build};
    // The first differing part decides, compared as a number, so 6.10 ranks above 6.9.
    for (std::size_t i = 0; i < left.size(); ++i)
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

}  // namespace kvw
