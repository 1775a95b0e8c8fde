#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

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

QByteArray ReadFileBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(bytes);
}

unsigned FilePermissionBits(const QString& fileName)
{
    struct stat info {};
    ::stat(QFile::encodeName(fileName).constData(), &info);
    return info.st_mode & 0777;
}

}  // namespace kvw::test
