// The command line as the process receives it (one argument per input line): at most one error
// is shown and only when the parse says so; every file to open is an existing file named by its
// full path; a pass phrase or parameter-set name given as its own argument arrives exactly as
// given, whatever characters it holds.

#include "FuzzSupport.h"

#include "foundation/ScriptedPresenter.h"
#include "foundation/kwmessage.h"
#include "shell/KV6CommandLineLoadParameters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <optional>

using namespace kvw;

namespace {

// A working folder with a few data files for OPEN and masks to find.
const QString& WorkingFolder()
{
    static const QString folder = [] {
        const QString path = fuzz::ScratchPath(QStringLiteral("working"));
        QDir().mkpath(path);
        for (const char* name : {"a.kv", "trip one.kv", "b.kvx", "c.kv"}) {
            QFile file(QDir(path).filePath(QString::fromLatin1(name)));
            if (file.open(QIODevice::WriteOnly))
                file.write("x");
        }
        return path;
    }();
    return folder;
}

struct TGivenValues {
    std::optional<QString> password;
    std::optional<QString> npsName;
};

// The values after PASSWORD and NPS as the process passes them, walked as the parser pairs them.
TGivenValues GivenValues(const QStringList& arguments)
{
    static const QRegularExpression option(QStringLiteral("^[-/](PASSWORD|NPS)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    TGivenValues given;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QRegularExpressionMatch match = option.match(arguments[i]);
        if (!match.hasMatch())
            continue;
        (match.captured(1).toUpper() == QStringLiteral("NPS") ? given.npsName : given.password) = arguments[i + 1];
        ++i;
    }
    return given;
}

bool AnyQuoted(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1Char('\'')) || argument.startsWith(QLatin1Char('"')))
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static TScriptedPresenter presenter;
    QString text = QString::fromUtf8(fuzz::InputBytes(data, size));
    text.remove(QChar(0));  // no process argument holds one
    QStringList arguments = text.split(QLatin1Char('\n'));
    arguments.prepend(QStringLiteral("kelvanorix"));

    const QString previous = QDir::currentPath();
    QDir::setCurrent(WorkingFolder());
    presenter.Requests.clear();
    ResetCommandLineErrorShown();
    const TCommandLineOptions options = ParseCommandLineOptions(arguments);
    QDir::setCurrent(previous);

    KVW_FUZZ_EXPECT(presenter.Requests.size() == (options.ErrorShown ? 1u : 0u),
                    QStringLiteral("%1 errors shown, the parse says %2").arg(presenter.Requests.size()).arg(options.ErrorShown));
    for (const QString& file : options.OpenList)
        KVW_FUZZ_EXPECT(QFileInfo(file).isAbsolute() && QFileInfo(file).isFile(),
                        QStringLiteral("a file to open that is none: ") + file);
    if (options.ErrorShown || AnyQuoted(arguments))
        return 0;
    const TGivenValues given = GivenValues(arguments);
    if (given.password)
        KVW_FUZZ_EXPECT(options.Password == *given.password,
                        QStringLiteral("the pass phrase %1 arrives as %2").arg(*given.password, options.Password));
    if (given.npsName)
        KVW_FUZZ_EXPECT(options.NPSName == *given.npsName,
                        QStringLiteral("the set name %1 arrives as %2").arg(*given.npsName, options.NPSName));
    return 0;
}
