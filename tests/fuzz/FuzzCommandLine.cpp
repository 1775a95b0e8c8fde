// The command line as the process receives it (one argument per input line): at most one error
// is shown and only when the parse says so; every file to open is an existing file named by its
// full path; a pass phrase or parameter-set name given as its own argument arrives exactly as
// given, whatever characters it holds.

#include "FuzzSupport.h"

#include "foundation/ScriptedPresenter.h"
#include "foundation/kwmessage.h"
#include "shell/KV6CommandLineLoadParameters.h"
#include "shell/KVWEntry.h"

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

// The values after PASSWORD and NPS as the process passes them, walked as the parser pairs them:
// a phrase joined to its option ("/PASSWORD=phrase") counts as given too, and of "/PASSWORD"
// followed by another form of the option the later one names the phrase. A joined phrase in
// quotes is read in the token syntax, so its value is not known here.
TGivenValues GivenValues(const QStringList& arguments)
{
    static const QRegularExpression nps(QStringLiteral("^[-/]NPS$"), QRegularExpression::CaseInsensitiveOption);
    TGivenValues given;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString joined;
        if (IsJoinedPasswordArgument(argument, &joined)) {
            const bool quoted = joined.startsWith(QLatin1Char('\'')) || joined.startsWith(QLatin1Char('"'));
            given.password = quoted ? std::nullopt : std::optional<QString>(joined);
            continue;
        }
        if (i + 1 >= arguments.size())
            break;
        const QString& next = arguments[i + 1];
        if (IsPasswordOption(argument)) {
            if (!IsPasswordOption(next) && !IsJoinedPasswordArgument(next)) {
                given.password = next;
                ++i;
            }
        } else if (nps.match(argument).hasMatch()) {
            given.npsName = next;
            ++i;
        }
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
