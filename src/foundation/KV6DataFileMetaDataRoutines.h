#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace kvw {

// Secret setting texts (stored passwords and digest keys) are kept wrapped: 16 random characters,
// the text, 16 random characters, encrypted with the setting-text key, in single-line Base64.
// Longer texts would not survive the short-string limit of the wrapping, so they are refused.
inline constexpr int MaxSettingTextLength = 203;

// False (stored left empty) for a text longer than MaxSettingTextLength or when no random margin
// could be had.
bool EncryptSettingText(const QByteArray& plain, QString& stored);

// An empty stored text is an unset value: true with an empty result. A damaged or foreign text
// gives false and an empty result, never the garbage the cipher would make of it.
bool DecryptSettingText(const QString& stored, QByteArray& plain);

// MIME Base64: lines of 76 characters joined by CR LF, no CR LF after the last line, except that
// a text whose input is a whole multiple of 2736 bytes (the encoder's block) ends with CR LF.
QString EncodeBase64MimeLines(const QByteArray& bytes);

// A logger memory image packed for the data set's MetaData: zlib, the AES stream with the default
// data-file key, MIME Base64. Empty on failure. The same image packed twice running (on one
// thread) gives the same text.
QString PackMemoryImageToText(const QByteArray& image);
QString PackMemoryImageToText(const void* bytes, qsizetype count);

// The image back; empty for an empty text and on any failure (bad Base64, wrong key, damaged
// ciphertext, broken zlib stream, or more than MaxDecompressedSize bytes).
QByteArray UnpackMemoryImageFromText(const QString& text);

// A range of an image's addresses as dump lines of 16 ("0020  ab cd ... \r\n"): addresses from
// storedFirst to storedLast show their byte (bytes[0] is the one at storedFirst), the others blanks.
void AppendMemoryImageDumpLines(QString& out, int first, int last, int storedFirst, int storedLast,
                                const std::uint8_t* bytes);

} // namespace kvw
