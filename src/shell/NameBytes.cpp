/*
 * Finds the first name given to the process that would not survive the way from bytes to text and
 * back. UnrepresentableNameTextOfProcess gathers the arguments, folder variables and current
 * folder as raw bytes, and UnrepresentableNameText checks them in that order and words the
 * refusal. Keeping the two apart lets the check run on any given values.
 */
#include "shell/NameBytes.h"

#include <QFile>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace kvw {

namespace {

// Shown with the bytes that are no text as escapes, so the user can find the name.
QString Shown(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        // char may be signed, and a byte such as 0xE9 would then be negative; as unsigned it is
        // written \xe9.
        const auto byte = static_cast<unsigned char>(c);
        // Only printable ASCII passes unchanged, so valid UTF-8 letters in the same name also
        // appear as escapes, byte by byte.
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace

bool NameBytesAreText(const QByteArray& bytes)
{
    // Decoding replaces bad bytes with U+FFFD, which encodes to other bytes, so the comparison
    // fails. Empty bytes pass.
    return QFile::encodeName(QFile::decodeName(bytes)) == bytes;
}

QString UnrepresentableNameText(const QList<QByteArray>& arguments,
                                const QList<std::pair<QByteArray, QByteArray>>& environment,
                                const QByteArray& currentFolder)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!NameBytesAreText(arguments[i]))
            return QStringLiteral("The argument %1 (\"%2\") is not UTF-8 text: it cannot be used as a file name.")
                .arg(i)
                .arg(Shown(arguments[i]));
    }
    for (const auto& [name, value] : environment) {
        if (!NameBytesAreText(value))
            return QStringLiteral("The folder in %1 (\"%2\") is not UTF-8 text: the program's files cannot be kept "
                                  "there.")
                .arg(QString::fromLatin1(name), Shown(value));
    }
    if (!NameBytesAreText(currentFolder))
        return QStringLiteral("The current folder (\"%1\") is not UTF-8 text: names relative to it cannot be used.")
            .arg(Shown(currentFolder));
    return {};
}

QString UnrepresentableNameTextOfProcess(int argc, char** argv)
{
    QList<QByteArray> arguments;
    // argv[0] is copied too, so that an index in the list is the argument's number in the message.
    for (int i = 0; i < argc; ++i)
        arguments << QByteArray(argv[i]);
    QList<std::pair<QByteArray, QByteArray>> environment;
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
        if (const char* value = std::getenv(name))
            environment.append({QByteArray(name), QByteArray(value)});
    }
    char folder[PATH_MAX];
    // When getcwd fails, as in a folder that was deleted, the empty name passes the check and no
    // refusal comes from it.
    const QByteArray current = ::getcwd(folder, sizeof folder) != nullptr ? QByteArray(folder) : QByteArray();
    return UnrepresentableNameText(arguments, environment, current);
}

} // namespace kvw
