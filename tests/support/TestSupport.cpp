#include "support/TestSupport.h"

#include <QProcess>

namespace kvw::test {

QString FixturePath(const QString& relative)
{
    return QStringLiteral(KVW_FIXTURES_DIR) + QLatin1Char('/') + relative;
}

int RunPython(const QString& script, const QStringList& arguments, QByteArray* output, const QByteArray& input)
{
    QProcess process;
    QStringList all{QStringLiteral(KVW_SOURCE_DIR) + QStringLiteral("/tests/") + script};
    all += arguments;
    process.start(QStringLiteral(KVW_PYTHON), all);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return -2;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
}

}  // namespace kvw::test
