/*
 * Parses INI text into a flat list of lines, edits that list and writes it back. Loading decodes
 * the bytes, drops control characters and sorts lines into headers, values and others; saving
 * joins them again as UTF-8. Lookups go through an index of line positions that is built on first
 * use. Code that moves lines in lines_ must therefore either shift the stored positions, as
 * WriteString does, or clear indexValid_, as loading and deleting do.
 */
#include "settings/IniFile.h"

#include "foundation/Windows1252.h"
#include "foundation/FileUtilities.h"
#include "foundation/SafeFileOpening.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace kvw {

namespace {

// A value holding a line break would split into a line of its own on the next load.
QString SingleLine(const QString& value)
{
    QString v = value;
    // CR LF goes first so that the pair becomes one blank; the single replacements alone would
    // leave two.
    v.replace(QLatin1String("\r\n"), QLatin1String(" "));
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

// CR and LF are spared because LoadFromText filters the text before it splits it into lines.
bool IsControl(QChar c)
{
    return (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n') || c.unicode() == 0x7F;
}

} // namespace

QString DecodeSettingsText(const QByteArray& bytes, bool* whole)
{
    // Set before the early return: text without a UTF-16 mark has no broken form here, since bytes
    // that are not UTF-8 are read as Windows-1252.
    if (whole)
        *whole = true;
    const bool little = bytes.startsWith("\xFF\xFE");
    if (!little && !bytes.startsWith("\xFE\xFF"))
        return DecodeUtf8OrWindows1252(bytes);
    QStringDecoder decoder(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                           QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(2));
    // The error state is asked after the text has been made, as the conversion sets it. The mark
    // is two bytes long, so an odd total means half a code unit at the end.
    if (whole)
        *whole = !decoder.hasError() && bytes.size() % 2 == 0;
    return text;
}

QString SettingsTextDamage(const QByteArray& bytes)
{
    bool whole = true;
    const QString text = DecodeSettingsText(bytes, &whole);
    if (!whole)
        return QStringLiteral("it is no whole UTF-16 text");
    // A file of nothing but blanks and line ends counts as empty too.
    if (text.trimmed().isEmpty())
        return QStringLiteral("it is empty");
    // A last line without its line end is read as it stands: editors save files so, and the
    // program's own saves are atomic, so it is no sign of a file cut short.
    if (std::any_of(text.cbegin(), text.cend(), IsControl))
        return QStringLiteral("it holds control bytes such as NUL that no settings text holds");
    return {};
}

QString NewSettingsFileHeader()
{
    return QStringLiteral(";   Initialisation file for Kelvanorix (auto-created)\r\n;\r\n\r\n");
}

void IniFile::LoadFromText(const QString& text)
{
    // The old index describes the old lines, so both go together.
    lines_.clear();
    indexValid_ = false;
    QString clean = text;
    clean.removeIf(IsControl);
    QStringView rest(clean);
    if (rest.startsWith(QChar(0xFEFF)))
        rest = rest.mid(1);  // a byte-order mark some editors put before the first section
    // Lines end in CR LF, CR or LF; the end of the last line starts no line of its own.
    while (!rest.isEmpty()) {
        // Finds the line's end by hand because three endings are possible. "a=1\r\nb=2" gives end
        // 3 and ending 2, then end 3 and ending 0, which empties the rest and stops the loop.
        qsizetype end = 0;
        while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n')
            ++end;
        const QStringView rawLine = rest.first(end);
        const qsizetype ending = end == rest.size() ? 0 : rest.mid(end).startsWith(u"\r\n") ? 2 : 1;
        rest = rest.mid(end + ending);

        const QStringView s = rawLine.trimmed();
        Line line;
        // The first equals sign divides key from value, so "a=b=c" is key "a" with value "b=c".
        // The header test comes before it: "[a=b]" is a section. A line starting with a semicolon
        // stays a comment even if it holds an equals sign.
        const qsizetype eq = s.indexOf(u'=');
        if (s.startsWith(u'[') && s.endsWith(u']') && s.size() >= 2) {
            line.kind = Line::Kind::Section;
            line.text = s.mid(1, s.size() - 2).trimmed().toString();
        } else if (!s.isEmpty() && !s.startsWith(u';') && eq >= 0) {
            line.kind = Line::Kind::Value;
            line.text = s.first(eq).trimmed().toString();
            line.value = s.mid(eq + 1).trimmed().toString();
        } else {
            // Kept untrimmed, so that indented comments come back as they were.
            line.text = rawLine.toString();
        }
        lines_.push_back(std::move(line));
    }
}

// Values are rebuilt from their trimmed parts, so "Key = 5" is written as "Key=5". The last line
// gets a line end even if it was loaded without one.
QString IniFile::ToText() const
{
    QString out;
    for (const Line& line : lines_) {
        switch (line.kind) {
        case Line::Kind::Section:
            out += u'[' + line.text + u']';
            break;
        case Line::Kind::Value:
            out += line.text + u'=' + line.value;
            break;
        case Line::Kind::Other:
            out += line.text;
            break;
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

bool IniFile::LoadFromFile(const QString& fileName, QString* error, QString* damage)
{
    // Cleared before the read, so a failure cannot leave the previous file's content behind.
    lines_.clear();
    indexValid_ = false;
    QByteArray bytes;
    if (!ReadRegularFile(fileName, kMaxSettingsFileBytes, &bytes, error))
        return false;
    // Damage does not stop the load: the result is still true, and a caller who passes no `damage`
    // is not told.
    if (damage)
        *damage = SettingsTextDamage(bytes);
    LoadFromText(DecodeSettingsText(bytes));
    return true;
}

bool IniFile::SaveToFile(const QString& fileName, QString* error) const
{
    // The file may hold wrapped secrets: it is the owner's alone, whatever it was before.
    QString why;
    // The text is written as UTF-8 whatever encoding was loaded; the next load recognises it by
    // its bytes.
    if (SavePrivateFileUnlessUnchanged(fileName, ToText().toUtf8(), &why))
        return true;
    if (error)
        *error = why;
    return false;
}

const QHash<QString, IniFile::SectionIndex>& IniFile::Index() const
{
    // Const lookups can fill index_ here, so threads sharing one object need outside locking even
    // for reading.
    if (indexValid_)
        return index_;
    index_.clear();
    // Keys count only in a section's first header: the lines before any header and the keys of a
    // repeated section are never found.
    QString current;
    bool counted = false;
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines_.size()); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Kind::Section) {
            current = line.text.toCaseFolded();
            // Decided by the case-folded name: after "[Main]", a later "[MAIN]" is a repeat and
            // its keys are passed over.
            counted = !index_.contains(current);
            if (counted)
                index_[current].header = i;
        } else if (line.kind == Line::Kind::Value && counted) {
            QHash<QString, qsizetype>& keys = index_[current].keys;
            const QString key = line.text.toCaseFolded();
            // Keeps the first of duplicate keys; a plain insert would let the last one win.
            if (!keys.contains(key))
                keys.insert(key, i);
        }
    }
    indexValid_ = true;
    return index_;
}

qsizetype IniFile::FindSection(const QString& section) const
{
    // The name is folded but not trimmed, while stored names are trimmed: " Main" finds nothing.
    const auto found = Index().constFind(section.toCaseFolded());
    return found == index_.cend() ? -1 : found->header;
}

// `header` must be a real line position, so callers test for -1 first. For the last section the
// result is the size of lines_.
qsizetype IniFile::SectionEnd(qsizetype header) const
{
    qsizetype i = header + 1;
    while (i < static_cast<qsizetype>(lines_.size()) && lines_[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

qsizetype IniFile::FindKey(const QString& section, const QString& key) const
{
    const auto found = Index().constFind(section.toCaseFolded());
    // A missing section and a missing key both give -1.
    return found == index_.cend() ? -1 : found->keys.value(key.toCaseFolded(), -1);
}

bool IniFile::SectionExists(const QString& section) const
{
    return FindSection(section) >= 0;
}

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    return FindKey(section, key) >= 0;
}

// Tells a missing key from an empty one: "Key=" yields an empty string, no key yields nullopt.
std::optional<QString> IniFile::Value(const QString& section, const QString& key) const
{
    const qsizetype i = FindKey(section, key);
    if (i < 0)
        return std::nullopt;
    return lines_[i].value;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    // The default stands in for a missing key only; "Key=" returns the empty string.
    return Value(section, key).value_or(defaultValue);
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    // Brings the value to the form a reload would give, so memory and file agree.
    const QString v = SingleLine(value).trimmed();
    const qsizetype found = FindKey(section, key);
    if (found >= 0) {
        // Replacing a value moves no line, so the index stays valid.
        lines_[found].value = v;
        return;
    }
    qsizetype header = FindSection(section);
    if (header < 0) {
        // A blank line keeps the sections apart for the reader of the file.
        if (!lines_.empty() &&
            !(lines_.back().kind == Line::Kind::Other && lines_.back().text.trimmed().isEmpty()))
            lines_.push_back(Line{});
        lines_.push_back(Line{Line::Kind::Section, section.trimmed(), {}});
        header = static_cast<qsizetype>(lines_.size()) - 1;
        const QString name = lines_.back().text.toCaseFolded();
        // A name passed with blanks around it can miss a section that exists under the trimmed
        // name. The index then keeps the first header.
        if (indexValid_ && !index_.contains(name))
            index_[name].header = header;
    }
    // After the section's last key, before the blank lines and comments that close it.
    qsizetype insertAt = header + 1;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::Value)
            insertAt = i + 1;
    }
    // With "[A]", "x=1", a blank line, "[B]" and "y=2" at 0 to 4, a new key for A goes in at 2.
    // The loop below then moves B's header from 3 to 4 and y from 4 to 5, while A and x stay.
    lines_.insert(lines_.begin() + insertAt, Line{Line::Kind::Value, key.trimmed(), v});
    if (!indexValid_)
        return;
    for (SectionIndex& entry : index_) {
        if (entry.header >= insertAt)
            ++entry.header;
        for (qsizetype& line : entry.keys) {
            if (line >= insertAt)
                ++line;
        }
    }
    // The key went into the section's first header, the one the index knows.
    const QString name = lines_[header].text.toCaseFolded();
    // Read back from the stored line, because the key was trimmed on its way in.
    const QString folded = lines_[insertAt].text.toCaseFolded();
    SectionIndex& entry = index_[name];
    if (entry.header == header && !entry.keys.contains(folded))
        entry.keys.insert(folded, insertAt);
}

// Removes one line. If the section repeats the key further down, that duplicate is found from then
// on.
void IniFile::DeleteKey(const QString& section, const QString& key)
{
    const qsizetype i = FindKey(section, key);
    if (i >= 0) {
        lines_.erase(lines_.begin() + i);
        // Later lines have moved up, so the next lookup rebuilds the index.
        indexValid_ = false;
    }
}

void IniFile::EraseSection(const QString& section)
{
    const qsizetype header = FindSection(section);
    if (header < 0)
        return;
    // Takes the comments and blank lines up to the next header along. A repeated section of the
    // same name stays and becomes the one found.
    lines_.erase(lines_.begin() + header, lines_.begin() + SectionEnd(header));
    indexValid_ = false;
}

// Gives names in file order and as written, repeated headers included.
QStringList IniFile::Sections() const
{
    QStringList out;
    for (const Line& line : lines_) {
        if (line.kind == Line::Kind::Section)
            out << line.text;
    }
    return out;
}

// Lists the keys under the first matching header, duplicates included, in their written case.
QStringList IniFile::Keys(const QString& section) const
{
    QStringList out;
    const qsizetype header = FindSection(section);
    if (header < 0)
        return out;
    const qsizetype end = SectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i) {
        if (lines_[i].kind == Line::Kind::Value)
            out << lines_[i].text;
    }
    return out;
}

} // namespace kvw
