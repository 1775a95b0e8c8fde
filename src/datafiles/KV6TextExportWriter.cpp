/*
 * Collects the export in memory as UTF-8 and saves it in one go when closed. Writing counts only
 * between a successful Open and Close; outside that it is ignored. The first failure sticks: later
 * text is dropped and Close saves nothing.
 */
#include "datafiles/KV6TextExportWriter.h"

#include "foundation/AtomicFileSave.h"
#include "foundation/FileUtilities.h"
#include "foundation/FloatDigits.h"
#include "foundation/FormattingUtilities.h"
#include "loggermodel/Kwformat.h"

#include <QFileInfo>

namespace kvw {

namespace {

constexpr std::uint16_t kIOWriteError = 101;
constexpr int kLabelWidth = 16;

const TFormatSettings& Invariant()
{
    static const TFormatSettings settings = InvariantFormatSettings();
    return settings;
}

} // namespace

QString ExportNumber(const char* format, double value)
{
    return SafeFormatFS(QString::fromLatin1(format), {value}, Invariant());
}

// A missing temperature becomes an empty text, so the field stays but shows no number.
QString ExportDisplayTemperature(double celsius)
{
    return IsPresentValue(celsius) ? ExportNumber("%1.2f", ToDisplayTemperature(celsius)) : QString();
}

TTextExportWriter::TTextExportWriter(bool quoted, const QString& separator)
    : quote_(quoted ? QStringLiteral("'") : QString()), separator_(separator), separatorBytes_(separator.toUtf8())
{
}

TTextExportWriter::~TTextExportWriter() = default;

// Checks the target and creates nothing yet. It does not reset the result, so a writer that has
// failed stays failed.
bool TTextExportWriter::Open(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QFileInfo folder(info.absolutePath());
    // A device or pipe is written in place; anything else needs a folder to put the file in.
    const bool device = info.exists() && !info.isFile() && !info.isDir();
    if (!device && (info.isDir() || !folder.isDir() || !folder.isWritable())) {
        NoteFileSaveFailure(fileName, info.isDir()       ? QStringLiteral("Is a folder")
                                      : !folder.isDir() ? QStringLiteral("No such folder")
                                                        : QStringLiteral("Permission denied"));
        Fail(FileErrorToResultCode(QFileDevice::OpenError));
        return false;
    }
    fileName_ = fileName;
    text_.clear();
    open_ = true;
    return true;
}

void TTextExportWriter::Fail(TKV6InterfaceResult code)
{
    // Keeps the first code, as later failures may only follow from it.
    if (result_ == KV6Result::OK) result_ = code;
}

void TTextExportWriter::Write(const QString& text)
{
    if (result_ != KV6Result::OK || !open_) return;
    text_ += text.toUtf8();
}

void TTextExportWriter::WriteUtf8(QByteArrayView text)
{
    if (result_ != KV6Result::OK || !open_) return;
    text_.append(text);
}

// The width is a minimum: a shorter number gets blanks in front, a longer one is not cut.
void TTextExportWriter::WriteNumber(double value, int decimals, int width)
{
    if (result_ != KV6Result::OK || !open_) return;
    char buffer[kFixedCharsCapacity];
    const qsizetype length = WriteFixedChars(buffer, value, decimals) - buffer;
    if (width > length) text_.append(width - length, ' ');
    text_.append(buffer, length);
}

void TTextExportWriter::WriteStoredValue(double value, int decimals)
{
    if (result_ != KV6Result::OK || !open_) return;
    char buffer[kFixedCharsCapacity];
    text_.append(buffer, WriteShortestFixedChars(buffer, value, decimals) - buffer);
}

void TTextExportWriter::WriteDisplayTemperature(double celsius)
{
    if (IsPresentValue(celsius)) WriteNumber(ToDisplayTemperature(celsius), 2);
}

TKV6InterfaceResult TTextExportWriter::Close()
{
    // A second Close returns the same result and does not save again.
    if (!open_) return result_;
    // Through the program's own save: a kill leaves the old file or the new one, and no stray copy.
    if (result_ == KV6Result::OK && !SaveFileAtomically(fileName_, text_))
        Fail(IOResultToResultCode(kIOWriteError));
    open_ = false;
    text_.clear();
    return result_;
}

// Pads or cuts to 16 characters before adding the colon, so the colons line up: each label is 18
// characters long.
QString TTextExportWriter::Label(const QString& text)
{
    return PadOrCutToWidth(text, kLabelWidth) + QStringLiteral(" :");
}

void TTextExportWriter::LabelLine(const QString& label, const QString& value)
{
    Write(Quoted(Label(label)) + separator_ + Quoted(value) + QStringLiteral("\r\n"));
}

// For labels that must stay whole: neither padded nor cut, so their colons do not line up.
void TTextExportWriter::PlainLabelLine(const QString& label, const QString& value)
{
    Write(Quoted(label + QStringLiteral(" :")) + separator_ + Quoted(value) + QStringLiteral("\r\n"));
}

} // namespace kvw
