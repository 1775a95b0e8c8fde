/*
 * Holds the texts of all languages in one hash, each language having its own block of keys. The
 * compiled-in files are read on first use, and a block can later be replaced from a file or
 * everything reset to the compiled-in state. The public functions that touch the hash hold its
 * mutex throughout; the helpers below take no lock and rely on that.
 */
#include "foundation/KVWStringTable.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <array>

// Resources of a static library are registered by hand, outside any namespace.
static void InitialiseStringTableResource()
{
    Q_INIT_RESOURCE(KVWStringTable);
}

namespace kvw {
namespace {

// Indexed by language number, so 3 is "FR"; 0 shares "EN" with language 1.
constexpr std::array<const char*, kLanguageCount + 1> kLanguageCodes = {"EN", "EN", "ES", "FR", "NL",
                                                                       "DE", "PT", "IT", "SE"};

struct TStringTable {
    QMutex mutex;
    QHash<int, QString> entries;
    bool loaded = false;
};

TStringTable& Table()
{
    static TStringTable table;
    return table;
}

bool ReadBlock(int language, const QString& fileName, QHash<int, QString>* entries)
{
    QFile file(fileName);
    // Opened before anything is erased, so an unreadable file leaves the old block intact.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    // Language 1 starts at key 0; id 5 of language 3 is stored at twice the block size plus 5.
    const int offset = kStringTableBlockSize * (language - 1);
    for (auto it = entries->begin(); it != entries->end();) {
        it = (it.key() >= offset && it.key() < offset + kStringTableBlockSize) ? entries->erase(it) : std::next(it);
    }
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        // Only the first tab separates, so later tabs stay in the text. Lines without a valid id
        // are skipped, and a repeated id keeps its last text.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        bool ok = false;
        const int id = tab > 0 ? line.left(tab).toInt(&ok) : -1;
        if (ok && id >= 0 && id < kStringTableBlockSize && !line.startsWith(QLatin1Char('#'))) {
            entries->insert(offset + id, line.mid(tab + 1));
        }
    }
    return true;
}

void LoadCompiledBlocks(QHash<int, QString>* entries)
{
    InitialiseStringTableResource();
    entries->clear();
    for (int language = 1; language <= kLanguageCount; ++language) {
        const QString name = QStringLiteral(":/strings/KVWStrings_%1.txt").arg(LanguageCode(language));
        if (QFile::exists(name)) {
            ReadBlock(language, name, entries);
        }
    }
}

void EnsureLoaded(TStringTable& table)
{
    if (!table.loaded) {
        LoadCompiledBlocks(&table.entries);
        table.loaded = true;
    }
}

}  // namespace

QString LanguageCode(int language)
{
    if (language < 0 || language > kLanguageCount) {
        return QStringLiteral("EN");
    }
    return QString::fromLatin1(kLanguageCodes[static_cast<std::size_t>(language)]);
}

QString StringTableEntry(int id)
{
    TStringTable& table = Table();
    const QMutexLocker lock(&table.mutex);
    EnsureLoaded(table);
    // An unknown id gives an empty string, not an error.
    return table.entries.value(id);
}

bool LoadStringTableBlock(int language, const QString& fileName)
{
    if (language < 1 || language > kLanguageCount) {
        return false;
    }
    TStringTable& table = Table();
    const QMutexLocker lock(&table.mutex);
    // Must come before the read: otherwise the first lookup would load the compiled blocks and
    // clear this one away.
    EnsureLoaded(table);
    return ReadBlock(language, fileName, &table.entries);
}

void ResetStringTable()
{
    TStringTable& table = Table();
    const QMutexLocker lock(&table.mutex);
    LoadCompiledBlocks(&table.entries);
    table.loaded = true;
}

}  // namespace kvw
