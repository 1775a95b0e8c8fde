#pragma once

// The writing primitives of the text export: quoted values, fields, labels and label lines, with
// the first failure kept and every later write skipped. Numbers in the file use "." whatever the
// locale; dates and times follow the locale's patterns.

#include "loggermodel/KV6LoggerInterfaceDeclarations.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kvw {

class TTextExportWriter {
public:
    TTextExportWriter(bool quoted, const QString& separator);
    ~TTextExportWriter();
    TTextExportWriter(const TTextExportWriter&) = delete;
    TTextExportWriter& operator=(const TTextExportWriter&) = delete;

    // Checks that the file can be made; the text is gathered in memory.
    bool Open(const QString& fileName);
    // Replaces the file with the text in one step (a device is written in place); the result of
    // the first failure otherwise.
    TKV6InterfaceResult Close();
    TKV6InterfaceResult Result() const { return result_; }
    // Stops the export: Close then writes nothing and gives Aborted.
    void Abort() { Fail(KV6Result::Aborted); }

    void Write(const QString& text);
    // The samples run to millions of numbers: these write them without a text of their own.
    void WriteUtf8(QByteArrayView text);
    // As ExportNumber with "%<width>.<decimals>f" (0..9 decimals).
    void WriteNumber(double value, int decimals, int width = 0);
    // A stored value (or a mean of them) rounded by the decimals it holds, as WriteShortestFixedChars.
    void WriteStoredValue(double value, int decimals);
    // As ExportDisplayTemperature.
    void WriteDisplayTemperature(double celsius);
    QString Quoted(const QString& text) const { return quote_ + text + quote_; }
    void Field(const QString& text) { Write(Quoted(text) + separator_); }
    void QuotedValue(const QString& text) { Write(Quoted(text)); }
    void Separator() { WriteUtf8(separatorBytes_); }
    void LineEnd() { WriteUtf8("\r\n"); }
    // The label cut or padded to 16 characters, then " :".
    static QString Label(const QString& text);
    void LabelLine(const QString& label, const QString& value);      // padded label
    void PlainLabelLine(const QString& label, const QString& value); // label + " :" unpadded

private:
    QString quote_;
    QString separator_;
    QByteArray separatorBytes_;
    QString fileName_;
    QByteArray text_;
    bool open_ = false;
    TKV6InterfaceResult result_ = KV6Result::OK;

    void Fail(TKV6InterfaceResult code);
};

// "%1.3f" and the like with "." as the decimal separator.
QString ExportNumber(const char* format, double value);
// A temperature in the display unit, two decimals; empty for a missing value.
QString ExportDisplayTemperature(double celsius);

} // namespace kvw
