#include "datafiles/KV6TextExportWriter.h"

#include "foundation/FormattingUtilities.h"
#include "loggermodel/Kwformat.h"

#include <QFileInfo>
#include <QSaveFile>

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

QString ExportDisplayTemperature(double celsius)
{
    return IsPresentValue(celsius) ? ExportNumber("%1.2f", ToDisplayTemperature(celsius)) : QString();
}

TTextExportWriter::TTextExportWriter(bool quoted, const QString& separator)
    : quote_(quoted ? QStringLiteral("'") : QString()), separator_(separator)
{
}

TTextExportWriter::~TTextExportWriter()
{
    if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) save->cancelWriting();
}

bool TTextExportWriter::Open(const QString& fileName)
{
    const QFileInfo info(fileName);
    // A device or pipe cannot be replaced by a rename: it is written in place.
    if (info.exists() && !info.isFile() && !info.isDir())
        file_ = std::make_unique<QFile>(fileName);
    else
        file_ = std::make_unique<QSaveFile>(fileName);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Fail(FileErrorToResultCode(QFileDevice::OpenError));
        file_.reset();
        return false;
    }
    return true;
}

void TTextExportWriter::Fail(TKV6InterfaceResult code)
{
    if (result_ == KV6Result::OK) result_ = code;
}

void TTextExportWriter::Write(const QString& text)
{
    if (result_ != KV6Result::OK || !file_) return;
    const QByteArray bytes = text.toUtf8();
    if (file_->write(bytes) != bytes.size()) Fail(IOResultToResultCode(kIOWriteError));
}

TKV6InterfaceResult TTextExportWriter::Close()
{
    if (!file_) return result_;
    if (result_ == KV6Result::OK && !file_->flush()) Fail(IOResultToResultCode(kIOWriteError));
    if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) {
        if (result_ != KV6Result::OK)
            save->cancelWriting();
        else if (!save->commit())
            Fail(IOResultToResultCode(kIOWriteError));
    } else {
        file_->close();
        if (result_ == KV6Result::OK && file_->error() != QFileDevice::NoError) Fail(IOResultToResultCode(kIOWriteError));
    }
    file_.reset();
    return result_;
}

QString TTextExportWriter::Label(const QString& text)
{
    return PadOrCutToWidth(text, kLabelWidth) + QStringLiteral(" :");
}

void TTextExportWriter::LabelLine(const QString& label, const QString& value)
{
    Write(Quoted(Label(label)) + separator_ + Quoted(value) + QStringLiteral("\r\n"));
}

void TTextExportWriter::PlainLabelLine(const QString& label, const QString& value)
{
    Write(Quoted(label + QStringLiteral(" :")) + separator_ + Quoted(value) + QStringLiteral("\r\n"));
}

} // namespace kvw
