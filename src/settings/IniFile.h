#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kvw {

// An INI text held in memory as a whole: loaded once, changed in memory, written back as a whole.
// Sections and keys are matched without regard to case; the order of sections and keys, comment
// lines and everything the program does not touch stay as they were. Keys and values are trimmed
// of surrounding blanks when the text is loaded; blanks inside a key ("Loop  Overwrite") count.
// Of duplicate keys in a section the first is read and written. Lines end in CR LF when saved.
class IniFile
{
public:
    IniFile() = default;

    // Text forms: a file is UTF-16 after its byte-order mark, UTF-8 when its bytes are valid
    // UTF-8, otherwise Windows-1252. Control characters other than the tab are dropped: no
    // settings text holds them, and kept they would stay in the file at every rewrite.
    void LoadFromText(const QString& text);
    QString ToText() const;

    // Reads the file; false (and the content emptied) when it cannot be read. `error` gets why.
    // A file read that is no whole settings text (see SettingsTextDamage) gives what can be read
    // of it, and `damage` says why it is damaged; empty for a sound file.
    bool LoadFromFile(const QString& fileName, QString* error = nullptr, QString* damage = nullptr);
    // Writes the whole text to a temporary file beside the target and renames it over the target,
    // so a failed save leaves the old file intact. The file gets mode 0600 (it holds secrets).
    bool SaveToFile(const QString& fileName, QString* error = nullptr) const;

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    std::optional<QString> Value(const QString& section, const QString& key) const;
    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Adds the section (at the end) and the key (at the end of its section) when missing.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void DeleteKey(const QString& section, const QString& key);
    void EraseSection(const QString& section);
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

private:
    struct Line
    {
        enum class Kind
        {
            Other,
            Section,
            Value
        } kind = Kind::Other;
        QString text; // the line as loaded (Other), the section name, or the key
        QString value;
    };
    std::vector<Line> lines_;
    // Where each section's first header and the first line of each of its keys stand, by their
    // case-folded names: settings read and write hundreds of keys. Built when first asked, kept
    // up to date as keys and sections are added, dropped when lines are removed or loaded.
    struct SectionIndex
    {
        qsizetype header = -1;
        QHash<QString, qsizetype> keys;
    };
    mutable QHash<QString, SectionIndex> index_;
    mutable bool indexValid_ = false;

    const QHash<QString, SectionIndex>& Index() const;

    // Index of the section's header line, or -1.
    qsizetype FindSection(const QString& section) const;
    // Index one past the last line that belongs to the section starting at `header`.
    qsizetype SectionEnd(qsizetype header) const;
    qsizetype FindKey(const QString& section, const QString& key) const;
};

// The three lines a newly created settings file holds.
QString NewSettingsFileHeader();

// The text of a settings file's bytes (see IniFile::LoadFromText); `whole` is false when bytes
// after a UTF-16 byte-order mark are no whole UTF-16 text.
QString DecodeSettingsText(const QByteArray& bytes, bool* whole = nullptr);

// Why the bytes of a settings file are no whole settings text: it is empty, holds control bytes
// (NUL and the like, which an editor never writes) or is no whole UTF-16 text. Empty when sound.
QString SettingsTextDamage(const QByteArray& bytes);

} // namespace kvw
