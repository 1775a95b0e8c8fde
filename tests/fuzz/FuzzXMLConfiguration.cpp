// Configuration files: any bytes load or are refused as malformed, leaving the document as it
// was; a loaded document saves and loads again to the same text; every typed read of every key
// gives a value (the reads are where texts from the file become numbers).

#include "FuzzSupport.h"

#include "foundation/XMLConfigurationFiles.h"

#include <QDomDocument>
#include <QFile>

#include <array>

using namespace kvw;

namespace {

const QString kRoot = QStringLiteral("Configuration");

// Lists the tags directly under the root, not deeper ones. A repeated tag is listed each time:
// children A, B, A give A, B, A.
QStringList KeyNames(const QByteArray& text)
{
    QDomDocument document;
    QStringList names;
    // Text that does not parse gives no names, so the loops over the keys do nothing.
    if (!document.setContent(text))
        return names;
    for (QDomElement e = document.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

// The values are dropped on purpose: the reads only have to return without a crash or a sanitizer
// report, whatever the key's text is.
void ReadEveryForm(const TXMLConfiguration& configuration, const QString& key)
{
    (void)configuration.ReadInteger(key, 0);
    (void)configuration.ReadBoolean(key, false);
    (void)configuration.ReadFloat(key, 0);
    (void)configuration.ReadByte(key, 0, 1, 200);
    QStringList lines;
    configuration.ReadStrings(key, lines);
    // Every array has eight zeroed slots, however many values the key's text holds.
    std::array<std::int32_t, 8> integers{};
    std::array<bool, 8> flags{};
    std::array<double, 8> reals{};
    std::array<std::uint8_t, 8> bytes{};
    configuration.ReadIntegerArray(key, integers);
    configuration.ReadBooleanArray(key, flags);
    configuration.ReadFloatArray(key, reals);
    configuration.ReadByteArray(key, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::WriteInputFile(fuzz::InputBytes(data, size), QStringLiteral(".xml"));
    TXMLConfiguration configuration(kRoot);
    // Taken before the load, as the state a refused file must leave behind.
    const QByteArray empty = configuration.XMLText();
    // Only the parse error counts as a refusal; another kind of exception is not caught here.
    try {
        configuration.LoadFromFile(path);
    } catch (const EXMLConfigurationParseError&) {
        KVW_FUZZ_EXPECT(configuration.XMLText() == empty, QStringLiteral("a refused file changed the document"));
        return 0;
    }
    // Taken before the reads and the save, so the comparison at the end is against the document as
    // it was loaded.
    const QByteArray text = configuration.XMLText();
    const QStringList keys = KeyNames(text);
    for (const QString& key : keys)
        ReadEveryForm(configuration, key);

    const QString saved = fuzz::ScratchPath(QStringLiteral("saved.xml"));
    QString error;
    // The macro evaluates its condition first and its text only on failure, so the save has
    // already run when error is read.
    KVW_FUZZ_EXPECT(configuration.SaveXMLConfig(saved, error), QStringLiteral("a loaded file does not save: ") + error);
    TXMLConfiguration reloaded(kRoot);
    try {
        reloaded.LoadFromFile(saved);
    } catch (const EXMLConfigurationParseError& e) {
        // Here a refusal is a failure, since the program wrote this file itself. With a handler
        // set Fail returns, and there is no reloaded document to compare.
        fuzz::Fail(__FILE__, __LINE__, QStringLiteral("the saved file is refused: ") + QString::fromUtf8(e.what()));
        return 0;
    }
    KVW_FUZZ_EXPECT(reloaded.XMLText() == text, QStringLiteral("the saved file loads as another document"));
    // Reads key by key as well, so that lookup in the reloaded document is compared and not only
    // its text.
    for (const QString& key : keys)
        KVW_FUZZ_EXPECT(reloaded.ReadText(key, QStringLiteral("-")) == configuration.ReadText(key, QStringLiteral("-")),
                        QStringLiteral("key %1 reads otherwise once saved").arg(key));
    return 0;
}
