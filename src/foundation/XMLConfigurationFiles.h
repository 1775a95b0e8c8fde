#pragma once

// A small typed key/value store held in one XML document: a root element and one child element
// per key whose text is the value. Parameter-set files and the job queue files are such files.

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <stdexcept>

namespace kvw {

// Raised by LoadFromFile for a file that is not well-formed XML.
class EXMLConfigurationParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TXMLConfiguration {
public:
    explicit TXMLConfiguration(const QString& rootName);

    // A missing file changes nothing; a malformed one raises EXMLConfigurationParseError and
    // leaves the document as it was. Keys are looked up under whatever root the file has.
    void LoadFromFile(const QString& fileName);
    // Written to a temporary file renamed over the old one, so a failed save keeps the old file.
    bool SaveXMLConfig(const QString& fileName, QString& errorText);
    bool SaveToFile(const QString& fileName);
    // Saves the file as its owner's alone (0600) from then on: files of the program's own.
    void SetPrivate() { FPrivate = true; }

    QDomElement FindKeyNode(const QString& key) const;
    QDomElement AddKeyNode(const QString& key);

    QString ReadText(const QString& key, const QString& defaultValue) const;
    QString ReadString(const QString& key, const QString& defaultValue) const;
    int32_t ReadInteger(const QString& key, int32_t defaultValue) const;
    bool ReadBoolean(const QString& key, bool defaultValue) const;
    double ReadFloat(const QString& key, double defaultValue) const;
    uint8_t ReadByte(const QString& key, uint8_t defaultValue, uint8_t minimum, uint8_t maximum) const;
    void ReadStrings(const QString& key, QStringList& lines) const;

    // Element i takes item i of the stored list; elements without a (valid) item keep their value.
    void ReadIntegerArray(const QString& key, std::span<int32_t> values) const;
    void ReadBooleanArray(const QString& key, std::span<bool> values) const;
    void ReadFloatArray(const QString& key, std::span<double> values) const;
    void ReadByteArray(const QString& key, std::span<uint8_t> values) const;

    void WriteText(const QString& key, const QString& value);
    void WriteString(const QString& key, const QString& value);
    void WriteInteger(const QString& key, int32_t value);
    void WriteBoolean(const QString& key, bool value);
    void WriteFloat(const QString& key, double value);
    void WriteStrings(const QString& key, const QStringList& lines);

    void WriteIntegerArray(const QString& key, std::span<const int32_t> values);
    void WriteBooleanArray(const QString& key, std::span<const bool> values);
    void WriteFloatArray(const QString& key, std::span<const double> values);
    void WriteByteArray(const QString& key, std::span<const uint8_t> values);

    const QString& RootName() const { return FRootName; }
    const QString& FileName() const { return FFileName; }
    // The document as it is saved.
    QByteArray XMLText() const;

private:
    QStringList ReadItems(const QString& key) const;
    void WriteItems(const QString& key, const QStringList& items);

    QDomDocument FDocument;
    QString FRootName;
    QString FFileName;
    bool FPrivate = false;
};

int32_t ClampInteger(int32_t value, int32_t minimum, int32_t maximum);

// The value with every character removed that an XML 1.0 document cannot hold (controls other
// than TAB, LF and CR, lone surrogates, U+FFFE and U+FFFF).
QString KeepXMLText(const QString& text);

// True when the text can be used unchanged as an element name.
bool IsValidXMLName(const QString& name);

}  // namespace kvw
