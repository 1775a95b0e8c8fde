/*
 * Resets parameter sets, translates their colour codes, maps set names to file names and back, and
 * holds the shared defaults set. A path is made by escaping the name, adding the extension and
 * putting a folder in front; NPSNameFromFileName takes the same steps backwards. The colour
 * functions share one rule: codes 0 to 6 are special, and other values are real colours.
 */
#include "loggermodel/KVWNamedParameterSetsDeclarations.h"

#include "foundation/FileUtilities.h"
#include "foundation/ProgramFolders.h"
#include "foundation/StringUtilities.h"
#include "loggermodel/KV6CaseColours.h"
#include "loggermodel/KV6LoggerDeclarations.h"

#include <QFileInfo>
#include <array>
#include <utility>

namespace kvw {

namespace {

// Character and its escape letter; "#" itself escapes as "##".
constexpr std::array<std::pair<char16_t, char16_t>, 10> kEscapes = {{
    {u'"', u'd'},
    {u'#', u'#'},
    {u'*', u'a'},
    {u'/', u'f'},
    {u':', u'c'},
    {u'<', u'l'},
    {u'>', u'g'},
    {u'?', u'q'},
    {u'\\', u'b'},
    {u'|', u'I'},
}};

// Indexed by NPS colour code, so the order here and in the next table must follow the NPSColour
// constants.
constexpr std::array<const char*, 7> kColourCodeTexts = {
    "Unknown", "Black", "Unassigned", "Not found", "File not found", "Error loading", "Not specified"};
constexpr std::array<const char*, 7> kColourDescriptionNames = {
    "Unknown", "Meta-black", "Unassigned", "Not found", "File not found", "Error loading", "Not specified"};

// Callers index the seven-entry tables after this test, so its range must match their size;
// negative codes fail it.
bool IsSpecialColourCode(std::int32_t code)
{
    return code >= 0 && code <= 6;
}

} // namespace

// Assigning a fresh object resets fields added to the struct later without a change here; only the
// saved one has to be put back.
void InitialiseNamedParameterSet(TNamedParameterSet& set)
{
    const std::uint8_t caseAppearance = set.CaseAppearance;
    set = TNamedParameterSet{};
    set.CaseAppearance = caseAppearance;
}

std::int32_t ColourToNPSColour(std::int32_t colour)
{
    // Black as a colour value is 0, which as a code means Unknown, so it gets code 1 of its own.
    // An input of 1 passes through below and therefore also reads as black.
    if (colour == 0 || colour == -1)
        return NPSColour::Black;
    if ((colour >= 2 && colour <= 6) || colour == kNoCaseColour)
        return NPSColour::NotSpecified;
    return colour;
}

// Not a full inverse of ColourToNPSColour: code 3 gives kNoCaseColour, which converts back to 6,
// so the particular special code is lost.
std::int32_t NPSColourToColour(std::int32_t code)
{
    if (code == NPSColour::Black)
        return 0;
    if (IsSpecialColourCode(code))
        return kNoCaseColour;
    return code;
}

QString NPSColourCodeText(std::int32_t code)
{
    if (IsSpecialColourCode(code))
        return QString::fromLatin1(kColourCodeTexts[static_cast<std::size_t>(code)]);
    return ColourDisplayName(static_cast<TColor>(code));
}

QString NPSColourDescriptionName(std::int32_t code)
{
    if (IsSpecialColourCode(code))
        return QString::fromLatin1(kColourDescriptionNames[static_cast<std::size_t>(code)]);
    return ColourDisplayName(static_cast<TColor>(code));
}

// Works in one pass, so the "#" it adds is not escaped again: "A/B#1" becomes "A#fB##1".
QString NPSNameToFileName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (const QChar ch : name) {
        const auto* escape = std::find_if(kEscapes.begin(), kEscapes.end(),
                                          [ch](const auto& pair) { return pair.first == ch.unicode(); });
        if (escape == kEscapes.end()) {
            result += ch;
        } else {
            result += u'#';
            result += QChar(escape->second);
        }
    }
    return result;
}

QString FileNameToNPSName(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'#') {
            result += ch;
            continue;
        }
        if (i + 1 >= text.size())
            break; // a "#" that ends the text is dropped
        // Advancing i here consumes the letter, so the second "#" of "##" does not start another
        // escape.
        const QChar letter = text.at(++i);
        const auto* escape = std::find_if(kEscapes.begin(), kEscapes.end(), [letter](const auto& pair) {
            return pair.second == letter.unicode();
        });
        if (escape != kEscapes.end()) {
            result += QChar(escape->first);
        } else {
            // An unknown letter is kept with its "#", so "#z" stays "#z". Letters match by case:
            // "#I" gives "|", but "#i" stays as it is.
            result += u'#';
            result += letter;
        }
    }
    return result;
}

QString NPSFileNameFromName(const QString& name)
{
    return NPSNameToFileName(name) + QStringLiteral(".nps");
}

QString NPSNameFromFileName(const QString& path)
{
    const QString file = SlashPathFileName(BackslashesToSlashes(path));
    // Only the last dot counts, because dots in names are not escaped: "a.b.nps" gives "a.b". The
    // extension is cut whatever it is, and before unescaping.
    const qsizetype dot = file.lastIndexOf(u'.');
    return FileNameToNPSName(dot < 0 ? file : file.left(dot));
}

bool NPSNameIsBlank(const QString& name)
{
    return IsBlank(name);
}

QString GetUserNPSFileName(const QString& name)
{
    // No separator is added, so the folder text must end with one.
    return GetUserNPSFolder() + NPSFileNameFromName(name);
}
QString GetDUFRNPSFileName(const QString& name)
{
    return GetDUFRNPSFolder() + NPSFileNameFromName(name);
}
bool UserNPSFileExists(const QString& name)
{
    // A folder of that name does not count as a file.
    return QFileInfo(GetUserNPSFileName(name)).isFile();
}
bool DUFRNPSFileExists(const QString& name)
{
    return QFileInfo(GetDUFRNPSFileName(name)).isFile();
}

TNamedParameterSet& DefaultsNamedParameterSet()
{
    // Created on the first call; every caller then gets a reference to the same object, so a
    // change made through one is seen by the others.
    static TNamedParameterSet set;
    return set;
}

} // namespace kvw
