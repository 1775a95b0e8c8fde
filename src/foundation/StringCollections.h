#pragma once

// A record turned into a sequence of text items and back: the writer appends the fields in a
// fixed order, the reader takes them back through a cursor, each with a default for a missing
// item. A whole record travels as the comma text of the list.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kvw {

class TStringCollection {
public:
    TStringCollection() = default;

    void Clear();
    void ResetReader() { FReadIndex = 0; }

    void AddString(const QString& text);
    void AddInteger(int32_t value);
    void AddFloat(double value);

    QString ReadString(const QString& defaultValue);
    int32_t ReadInteger(int32_t defaultValue);
    double ReadFloat(double defaultValue);

    QString CommaText() const;
    void SetCommaText(const QString& text);

    qsizetype Count() const { return FItems.size(); }
    const QStringList& Strings() const { return FItems; }
    qsizetype ReadIndex() const { return FReadIndex; }

private:
    QStringList FItems;
    qsizetype FReadIndex = 0;
};

// Line breaks become the two characters "\r" and a backslash becomes "\\", so that every text
// (a Windows path "C:\reports" included) comes back as it went in, with CR LF line ends.
QString EscapeCollectionText(const QString& text);
QString UnescapeCollectionText(const QString& text);

// The float item form: up to 15 significant digits, "." as decimal point ("0.1", "1E20").
QString CollectionFloatText(double value);
// Accepts "." or "," as the decimal point, so records written under any locale read back.
double CollectionTextToFloat(const QString& text, double defaultValue);

}  // namespace kvw
