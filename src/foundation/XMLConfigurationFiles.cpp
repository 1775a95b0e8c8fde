/*
 * Stores settings as the text of child elements under one XML root. Loading decodes the bytes,
 * parses them into a separate DOM and replaces FDocument only on success. The typed readers go
 * through ReadText and the typed writers through WriteText, which check the key; arrays are kept
 * as one joined item list per key. Writes change only the document in memory until SaveXMLConfig
 * or SaveToFile is called.
 */
#include "foundation/XMLConfigurationFiles.h"

#include "foundation/FileUtilities.h"
#include "foundation/SafeFileOpening.h"
#include "foundation/ODShell.h"
#include "foundation/StringUtilities.h"
#include "foundation/Windows1252.h"
#include "foundation/XMLConfigurationText.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace kvw {

namespace {

constexpr int kIndent = 2;

// Takes a whole code point, not a UTF-16 unit; the gap between 0xD7FF and 0xE000 is the surrogate
// range.
bool IsXMLChar(char32_t c)
{
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c <= 0xD7FF) return true;
    if (c < 0xE000) return false;
    if (c <= 0xFFFD) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

bool IsNameStartChar(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':';
}

// Digits, hyphens, dots and combining marks may continue a name but not open one.
bool IsNameChar(QChar c)
{
    return IsNameStartChar(c) || c.isDigit() || c == u'-' || c == u'.' || c.isMark();
}

// Builds the DOM from a stream reader so that a value made only of blanks or line breaks keeps
// its text (the DOM's own parser drops such text nodes).
QDomDocument ParseDocument(const QString& text, QString& error)
{
    // On success error is left as it was passed in, and LoadFromFile takes any text in it as a
    // failure, so it must arrive empty.
    QDomDocument document;
    QDomNode current;  // null while at the top level
    // Number of open elements: 0 outside the root, 1 directly inside it, 2 or more inside a value.
    int depth = 0;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            QDomElement element = document.createElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element.setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            // At depth 0 current is null and cannot take children, so the root is attached to the
            // document itself.
            if (depth == 0)
                document.appendChild(element);
            else
                current.appendChild(element);
            current = element;
            ++depth;
            break;
        }
        case QXmlStreamReader::EndElement:
            // The parent of the root is the document node, so after the root's end tag current is
            // no longer an element; depth is back at 0 by then.
            current = current.parentNode();
            --depth;
            break;
        case QXmlStreamReader::Characters:
            // Whitespace between the root's children is layout, not a value.
            if (depth >= 2 || (depth == 1 && !reader.isWhitespace()))
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        // Comments, processing instructions and the document type are not copied, so a file that
        // is loaded and saved again loses them.
        default:
            break;
        }
    }
    // An error also ends the loop above, so the document may be half built here; an empty one is
    // returned in its place.
    if (reader.hasError()) {
        error = QStringLiteral("%1 (line %2, column %3)")
                    .arg(reader.errorString())
                    .arg(reader.lineNumber())
                    .arg(reader.columnNumber());
        return {};
    }
    if (document.documentElement().isNull()) {
        error = QStringLiteral("no root element");
        return {};
    }
    return document;
}

}  // namespace

// Surrogate pairs are copied whole without a range check, because a valid pair can only encode
// U+10000 to U+10FFFF, which XML allows. An "A", a U+0001 and a "B" come out as "AB".
QString KeepXMLText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
        } else if (!c.isSurrogate() && IsXMLChar(c.unicode())) {
            result.append(c);
        }
    }
    return result;
}

bool IsValidXMLName(const QString& name)
{
    if (name.isEmpty() || !IsNameStartChar(name.front())) return false;
    // XML reserves names that begin with these three letters in any case, so a key such as
    // "XmlPath" is refused as well.
    if (name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive)) return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

// The maximum is applied last and wins if the limits are crossed: 5 with limits 10 and 3 becomes
// 10, then 3.
int32_t ClampInteger(int32_t value, int32_t minimum, int32_t maximum)
{
    if (value < minimum) value = minimum;
    if (value > maximum) value = maximum;
    return value;
}

// Only the XML declaration is added here; AddKeyNode creates the root element when the first value
// is written.
TXMLConfiguration::TXMLConfiguration(const QString& rootName) : FRootName(rootName)
{
    FDocument.appendChild(FDocument.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
}

void TXMLConfiguration::LoadFromFile(const QString& fileName)
{
    // Returning before the name is stored means that FileName() does not change for a missing
    // file.
    if (!QFileInfo::exists(fileName)) return;
    FFileName = fileName;
    QByteArray bytes;
    QString error;
    // A file that cannot be read raises the same exception type as a malformed one; only the
    // message differs.
    if (!ReadRegularFile(fileName, kMaxSettingsFileBytes, &bytes, &error))
        throw EXMLConfigurationParseError(error.toStdString());
    QDomDocument parsed = ParseDocument(DecodeUtf8OrWindows1252(bytes), error);
    if (!error.isEmpty())
        throw EXMLConfigurationParseError(QStringLiteral("%1: %2").arg(fileName, error).toStdString());
    // Nothing before this point touches FDocument, which is what keeps the old content when
    // parsing fails. The new declaration says UTF-8 whatever encoding the file was read in, and
    // importNode is needed because a DOM node belongs to the document that created it.
    FDocument = QDomDocument();
    FDocument.appendChild(FDocument.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    FDocument.appendChild(FDocument.importNode(parsed.documentElement(), true));
}

QByteArray TXMLConfiguration::XMLText() const
{
    return FDocument.toByteArray(kIndent);
}

// The file name is remembered even when saving fails, while errorText is written only on failure.
bool TXMLConfiguration::SaveXMLConfig(const QString& fileName, QString& errorText)
{
    FFileName = fileName;
    QString failure;
    const bool saved = FPrivate ? SavePrivateFileUnlessUnchanged(fileName, XMLText(), &failure)
                                : SaveFileUnlessUnchanged(fileName, XMLText(), &failure);
    if (saved) return true;
    errorText = FormatSaveError(QStringLiteral("SaveXMLConfig"), fileName, failure);
    return false;
}

bool TXMLConfiguration::SaveToFile(const QString& fileName)
{
    QString ignored;
    return SaveXMLConfig(fileName, ignored);
}

// When a key occurs twice, the first element counts and later ones are ignored. Qt treats an empty
// tag name as a match for any element, so ReadText and WriteText validate the key before they come
// here.
QDomElement TXMLConfiguration::FindKeyNode(const QString& key) const
{
    const QDomElement root = FDocument.documentElement();
    if (root.isNull()) return {};
    return root.firstChildElement(key);
}

// Returns the existing element if there is one, so calling it again adds no duplicate. FRootName
// is used only when the document has no root; a loaded file keeps the root name it came with.
QDomElement TXMLConfiguration::AddKeyNode(const QString& key)
{
    QDomElement root = FDocument.documentElement();
    if (root.isNull()) {
        root = FDocument.createElement(FRootName);
        FDocument.appendChild(root);
    }
    QDomElement node = root.firstChildElement(key);
    if (node.isNull()) {
        node = FDocument.createElement(key);
        root.appendChild(node);
    }
    return node;
}

// The default is returned for an invalid key, a missing element or one with child elements. An
// element that is present but empty returns empty text, not the default.
QString TXMLConfiguration::ReadText(const QString& key, const QString& defaultValue) const
{
    if (!IsValidXMLName(key)) return defaultValue;
    const QDomElement node = FindKeyNode(key);
    if (node.isNull()) return defaultValue;
    QString text;
    for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
        if (child.isElement()) return defaultValue;  // a structure, not a value
        // One value can consist of several text nodes, for example when a comment stood in the
        // middle of it, so they are joined.
        if (child.isText()) text += child.toText().data();
    }
    return text;
}

QString TXMLConfiguration::ReadString(const QString& key, const QString& defaultValue) const
{
    return ReadText(key, defaultValue);
}

// A missing key is passed on as empty text, so the fallback to the default is left to the number
// conversion.
int32_t TXMLConfiguration::ReadInteger(const QString& key, int32_t defaultValue) const
{
    return StrToIntDef(ReadText(key, QString()), defaultValue);
}

bool TXMLConfiguration::ReadBoolean(const QString& key, bool defaultValue) const
{
    // Any number other than zero counts as true, so a stored "2" reads as true.
    return ReadInteger(key, defaultValue ? 1 : 0) != 0;
}

double TXMLConfiguration::ReadFloat(const QString& key, double defaultValue) const
{
    return ValToFloatDef(ReadText(key, QString()), defaultValue);
}

uint8_t TXMLConfiguration::ReadByte(const QString& key, uint8_t defaultValue, uint8_t minimum,
                                    uint8_t maximum) const
{
    // Clamping happens on the 32-bit value, before the cast: with limits 0 and 255, a stored 300
    // becomes 255, where a bare cast would give 44. The default is clamped too.
    return static_cast<uint8_t>(ClampInteger(ReadInteger(key, defaultValue), minimum, maximum));
}

void TXMLConfiguration::ReadStrings(const QString& key, QStringList& lines) const
{
    // The list is replaced, not extended, so a missing key does not leave the caller's old lines
    // in place.
    lines = SplitTextLines(ReadText(key, QString()));
}

QStringList TXMLConfiguration::ReadItems(const QString& key) const
{
    return SplitCommaItems(ReadText(key, QString()));
}

void TXMLConfiguration::ReadIntegerArray(const QString& key, std::span<int32_t> values) const
{
    const QStringList items = ReadItems(key);
    // The shorter of the two lengths ends the loop. Items "1" and "2" read into {7, 8, 9} give {1,
    // 2, 9}, and surplus items are ignored.
    for (size_t i = 0; i < values.size() && static_cast<qsizetype>(i) < items.size(); ++i)
        values[i] = StrToIntDef(items[static_cast<qsizetype>(i)], values[i]);
}

void TXMLConfiguration::ReadBooleanArray(const QString& key, std::span<bool> values) const
{
    const QStringList items = ReadItems(key);
    // The current element is turned into 1 or 0 to serve as the fallback, so an invalid item
    // leaves it unchanged.
    for (size_t i = 0; i < values.size() && static_cast<qsizetype>(i) < items.size(); ++i)
        values[i] = StrToIntDef(items[static_cast<qsizetype>(i)], values[i] ? 1 : 0) != 0;
}

void TXMLConfiguration::ReadFloatArray(const QString& key, std::span<double> values) const
{
    const QStringList items = ReadItems(key);
    for (size_t i = 0; i < values.size() && static_cast<qsizetype>(i) < items.size(); ++i)
        values[i] = ValToFloatDef(items[static_cast<qsizetype>(i)], values[i]);
}

void TXMLConfiguration::ReadByteArray(const QString& key, std::span<uint8_t> values) const
{
    const QStringList items = ReadItems(key);
    // As in ReadByte the clamp comes before the cast, so an item of 300 is stored as 255 and one
    // of -1 as 0.
    for (size_t i = 0; i < values.size() && static_cast<qsizetype>(i) < items.size(); ++i)
        values[i] = static_cast<uint8_t>(
            ClampInteger(StrToIntDef(items[static_cast<qsizetype>(i)], values[i]), 0, 255));
}

void TXMLConfiguration::WriteText(const QString& key, const QString& value)
{
    // A key that is no element name cannot be stored; it is refused rather than written broken.
    if (!IsValidXMLName(key)) {
        if (ODSEnabled()) ODSLogNamedText(QStringLiteral("XMLConfig"), QStringLiteral("Key refused: \"%1\"").arg(key));
        return;
    }
    // An existing element is emptied and reused, so it keeps its place and its attributes. All its
    // children go, nested elements included; otherwise ReadText would go on returning the default.
    QDomElement node = FindKeyNode(key);
    if (node.isNull()) {
        node = AddKeyNode(key);
    } else {
        while (!node.firstChild().isNull()) node.removeChild(node.firstChild());
    }
    // Characters that XML cannot hold are dropped silently, so the value read back may be shorter
    // than the one written. Empty text leaves an empty element, which still counts as present when
    // read.
    const QString kept = KeepXMLText(value);
    if (!kept.isEmpty()) node.appendChild(FDocument.createTextNode(kept));
}

void TXMLConfiguration::WriteString(const QString& key, const QString& value)
{
    WriteText(key, value);
}

void TXMLConfiguration::WriteInteger(const QString& key, int32_t value)
{
    WriteText(key, QString::number(value));
}

void TXMLConfiguration::WriteBoolean(const QString& key, bool value)
{
    WriteText(key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TXMLConfiguration::WriteFloat(const QString& key, double value)
{
    WriteText(key, FloatToExactText(value));
}

void TXMLConfiguration::WriteStrings(const QString& key, const QStringList& lines)
{
    QString text;
    // Ending every line, the last one included, keeps a list of one empty line (a single CR LF)
    // distinct from an empty list (no text).
    for (const QString& line : lines) text += line + QStringLiteral("\r\n");
    WriteText(key, text);
}

void TXMLConfiguration::WriteItems(const QString& key, const QStringList& items)
{
    // Counterpart of ReadItems: the joining here and the splitting there must follow the same item
    // format. An empty list overwrites the old value with an empty element.
    WriteText(key, JoinCommaItems(items));
}

void TXMLConfiguration::WriteIntegerArray(const QString& key, std::span<const int32_t> values)
{
    QStringList items;
    for (const int32_t value : values) items << QString::number(value);
    WriteItems(key, items);
}

void TXMLConfiguration::WriteBooleanArray(const QString& key, std::span<const bool> values)
{
    QStringList items;
    // Written as digits because ReadBooleanArray parses the items as integers; words such as
    // "true" would not be read back.
    for (const bool value : values) items << (value ? QStringLiteral("1") : QStringLiteral("0"));
    WriteItems(key, items);
}

void TXMLConfiguration::WriteFloatArray(const QString& key, std::span<const double> values)
{
    QStringList items;
    for (const double value : values) items << FloatToExactText(value);
    WriteItems(key, items);
}

void TXMLConfiguration::WriteByteArray(const QString& key, std::span<const uint8_t> values)
{
    QStringList items;
    // The byte is promoted to int, so 65 is written as "65" and not as a letter.
    for (const uint8_t value : values) items << QString::number(value);
    WriteItems(key, items);
}

}  // namespace kvw
