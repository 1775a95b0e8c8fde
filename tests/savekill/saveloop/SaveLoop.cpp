// Saves one of the program's files over and over through the program's own writers, so that a test
// can kill it at any moment of a save.
//
// Usage: kvw_save_loop <kvx|settings|queue> <target> <reference folder> [once|killed-at-rename]
// Writes the two versions it alternates between as <reference folder>/0 and /1, prints
// "ready <milliseconds per save>" and saves version 0, 1, 0, ... until killed. With "once" it saves
// version 0 a single time and ends; with "killed-at-rename" it saves version 1 and kills itself at
// the instant the finished temporary would be renamed over the target.

#include "datafiles/KV6LoadDataSetFromJSONKVXFile.h"
#include "datafiles/KV6SaveDatasetToJSONKVXFileEx.h"
#include "distribution/QueuedJobs.h"
#include "foundation/KV6HashingCompressionAndEcryption.h"
#include "settings/ProgramSettings.h"
#include "settings/SettingsFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>

namespace {

// Set for "killed-at-rename": the target whose replacement ends the process.
QByteArray killAtRenameOnto;

} // namespace

// Takes the place of the C library's rename for the program's own writers linked in here.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (!killAtRenameOnto.isEmpty() && std::strcmp(to, killAtRenameOnto.constData()) == 0)
        std::raise(SIGKILL);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace {

using namespace kvw;

constexpr int kKVXSamples[] = {150000, 120000};
constexpr int kQueueJobs[] = {3000, 2250};
constexpr int kSettingsTextLength[] = {400000, 300000};

QByteArray DefaultKey()
{
    return PadDigestKeyTo32(GetDefaultDigestKeyText().trimmed());
}

using TSave = std::function<bool(int version)>;

TSave KVXSaver(const QString& target)
{
    auto versions = std::make_shared<std::array<TKV6LoggerDataSet, 2>>();
    for (int v = 0; v < 2; ++v) {
        QString text;
        TKV6InterfaceResult result = KV6Result::UnknownError;
        LoadDataSetFromJSONKVXFile(QStringLiteral(KVW_FIXTURES_DIR "/kvx/fixture-plain.kvx"), DefaultKey(), false,
                                   text, result, (*versions)[std::size_t(v)], {});
        if (result != KV6Result::OK)
            return {};
        for (TKV6LoggerChannel& channel : (*versions)[std::size_t(v)].Channels) {
            channel.Samples.resize(std::size_t(kKVXSamples[v]));
            for (std::size_t i = 0; i < channel.Samples.size(); ++i)
                channel.Samples[i] = 4.0 + double((i * 7 + std::size_t(v)) % 900) / 100.0;
        }
    }
    return [versions, target](int version) {
        TKV6InterfaceResult result = KV6Result::UnknownError;
        SaveDatasetToJSONKVXFile((*versions)[std::size_t(version)], DefaultKey(), target, result, false);
        return result == KV6Result::OK;
    };
}

TSave SettingsSaver(const QString& target)
{
    auto versions = std::make_shared<std::array<ProgramSettings, 2>>();
    for (int v = 0; v < 2; ++v)
        (*versions)[std::size_t(v)].Printing.HeaderLeft = QString(kSettingsTextLength[v], QLatin1Char(v ? 'b' : 'a'));
    return [versions, target](int version) { return WriteINIFile(target, (*versions)[std::size_t(version)]); };
}

TSave QueueSaver(const QString& target)
{
    auto versions = std::make_shared<std::array<TWebSaveJobQueue, 2>>();
    for (int v = 0; v < 2; ++v)
        for (int i = 0; i < kQueueJobs[v]; ++i) {
            auto job = std::make_shared<TQueuedWebSaveJob>();
            job->Name = QStringLiteral("Trip %1 of version %2").arg(i).arg(v);
            job->LocalFile = QStringLiteral("/home/someone/.local/share/Kelvanorix/KVW/Web Save Files/%1.kvx").arg(i);
            job->RemoteName = QStringLiteral("trip-%1.kvx").arg(i);
            (*versions)[std::size_t(v)].AppendLoaded(job);
        }
    return [versions, target](int version) { return SaveQueueFile((*versions)[std::size_t(version)], target); };
}

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 4)
        return 2;
    const QString& kind = arguments[1];
    const QString& target = arguments[2];
    const QString& references = arguments[3];
    const TSave save = kind == QStringLiteral("kvx")        ? KVXSaver(target)
                       : kind == QStringLiteral("settings") ? SettingsSaver(target)
                       : kind == QStringLiteral("queue")    ? QueueSaver(target)
                                                            : TSave();
    if (!save)
        return 2;
    if (arguments.value(4) == QStringLiteral("once"))
        return save(0) ? 0 : 1;
    if (arguments.value(4) == QStringLiteral("killed-at-rename")) {
        killAtRenameOnto = QFile::encodeName(target);
        save(1);
        return 4;
    }

    // Each version must give the same bytes whatever it replaces, or "old or new" could not be told.
    std::array<QByteArray, 2> bytes;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < 2; ++round)
        for (int v = 0; v < 2; ++v) {
            if (!save(v))
                return 1;
            const QByteArray saved = ReadAll(target);
            if (round == 0)
                bytes[std::size_t(v)] = saved;
            else if (saved != bytes[std::size_t(v)] || saved.isEmpty())
                return 3;
        }
    const qint64 perSave = timer.elapsed() / 4;
    for (int v = 0; v < 2; ++v)
        if (!WriteAll(references + QStringLiteral("/%1").arg(v), bytes[std::size_t(v)]))
            return 1;
    std::printf("ready %lld\n", static_cast<long long>(perSave));
    std::fflush(stdout);
    for (int v = 0;; v = 1 - v)
        save(v);
}
