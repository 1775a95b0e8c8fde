#include "loggercomms/KV6KeptActivations.h"

#include "foundation/AtomicFileSave.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace kvw {
namespace {

constexpr char kFirstLine[] = "Kelvanorix logger activations 1";
// Far more than the most loggers kept: anything larger is not our file and is not read whole.
constexpr qint64 kLargestFile = 256 * 1024;
// Moments before 1990 or after 2200 are no activation of a logger this program reads.
constexpr TDateTime kEarliest = 32874.0;
constexpr TDateTime kLatest = 109575.0;

std::optional<TDateTime> Moment(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);  // "." always, whatever the locale
    if (!ok || !std::isfinite(value) || value < kEarliest || value > kLatest)
        return std::nullopt;
    return value;
}

QByteArray MomentText(TDateTime moment)
{
    return QByteArray::number(moment, 'g', 17);
}

// Drops the loggers found longest ago until no more than the most kept remain.
void Trim(TKeptActivations& kept)
{
    if (kept.size() <= kMostKeptActivations)
        return;
    std::vector<std::pair<TDateTime, std::uint32_t>> byFound;
    for (const auto& [serial, entry] : kept)
        byFound.emplace_back(entry.found, serial);
    std::sort(byFound.begin(), byFound.end());
    for (std::size_t i = 0; i + kMostKeptActivations < byFound.size(); ++i)
        kept.erase(byFound[i].second);
}

QByteArray FileText(const TKeptActivations& kept)
{
    std::vector<std::uint32_t> serials;
    for (const auto& entry : kept)
        serials.push_back(entry.first);
    std::sort(serials.begin(), serials.end());
    QByteArray text = QByteArray(kFirstLine) + '\n';
    for (const std::uint32_t serial : serials) {
        const TKeptActivation& entry = kept.at(serial);
        text += QByteArray::number(serial) + ' ' + MomentText(entry.found) + ' ' + MomentText(entry.activation) + '\n';
    }
    return text;
}

}  // namespace

TKeptActivations ReadKeptActivations(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestFile)
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.front().trimmed() != kFirstLine)
        return {};
    TKeptActivations kept;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        bool ok = false;
        const std::uint32_t serial = fields.size() == 3 ? fields[0].toUInt(&ok) : 0;
        const std::optional<TDateTime> found = ok ? Moment(fields[1]) : std::nullopt;
        const std::optional<TDateTime> activation = ok ? Moment(fields[2]) : std::nullopt;
        // One line that is not ours makes the whole file suspect.
        if (!found || !activation)
            return {};
        kept[serial] = TKeptActivation{*found, *activation};
    }
    return kept;
}

bool WriteKeptActivation(const QString& fileName, std::uint32_t serialNumber, const TKeptActivation& kept)
{
    TKeptActivations all = ReadKeptActivations(fileName);
    all[serialNumber] = kept;
    Trim(all);
    QString failure;
    if (!MakeFolderPath(QFileInfo(fileName).path(), &failure)) {
        NoteFileSaveFailure(fileName, failure);
        return false;
    }
    QString error;
    return ReplaceFileContents(fileName, FileText(all), TFileAccess::Private, &error);
}

}  // namespace kvw
