#pragma once

// The built program started the way a script starts it: in a folder and a home of its own, with
// the exit status, standard error and the logs the run wrote there to look at.

#include "support/RunProgress.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace kvw::test {

inline constexpr int kProgramRunTimeoutMs = 120000;

inline QString ReadText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The text of every file under `folder` whose name matches `mask`.
inline QString TextOfFiles(const QString& folder, const QString& mask)
{
    QString text;
    QDirIterator files(folder, {mask}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        text += ReadText(files.next());
    return text;
}

// Sets (or, with a null value, removes) one variable of the environment `process` starts with.
inline void SetProcessVariable(QProcess& process, const QString& name, const QString& value)
{
    QProcessEnvironment environment = process.processEnvironment();
    if (value.isNull())
        environment.remove(name);
    else
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
}

class ProgramRunFixture : public testing::Test
{
protected:
    // The offscreen platform; WithoutDisplay takes it away.
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("runtime"))));
        QFile::setPermissions(Path(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Home());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Home() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), Home());
        Process.setProcessEnvironment(environment);
        Process.setProgram(QStringLiteral(KVW_PROGRAM_PATH));
        Process.setWorkingDirectory(Root.path());
    }
    void TearDown() override
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.kill();
            Process.waitForFinished();
        }
    }

    QString Path(const QString& name) const { return Root.filePath(name); }
    QString Home() const { return Root.filePath(QStringLiteral("home")); }

    // A null value removes the variable.
    void SetEnvironment(const QString& name, const QString& value) { SetProcessVariable(Process, name, value); }
    void WithoutDisplay()
    {
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            SetEnvironment(QString::fromLatin1(name), QString());
    }

    void Start(const QStringList& arguments)
    {
        Process.setArguments(arguments);
        Process.start();
        ASSERT_TRUE(Process.waitForStarted(kProgramRunTimeoutMs));
    }
    // The run's exit code once it ended by itself; -1 when it did not, or stood still for the quiet
    // limit (a busy machine only makes a working run take longer).
    int Status()
    {
        if (!EndsWhileProgressing(Process, [this] { return Progress(); }) || Process.exitStatus() != QProcess::NormalExit)
            return -1;
        return Process.exitCode();
    }
    // Everything the run wrote on standard error so far.
    QString Errors()
    {
        FErrors += QString::fromLocal8Bit(Process.readAllStandardError());
        return FErrors;
    }
    // Everything the run wrote on standard output so far.
    QString Output()
    {
        FOutput += QString::fromUtf8(Process.readAllStandardOutput());
        return FOutput;
    }
    // A mark of what the run has done so far: what it wrote on its outputs and in its folder.
    virtual std::int64_t Progress() { return Errors().size() + Output().size() + FilesMark(Root.path()); }
    QString EventLog() const { return TextOfFiles(Home(), QStringLiteral("KVW Event Log*")); }

    QTemporaryDir Root;
    QProcess Process;
    QString FErrors;
    QString FOutput;
};

}  // namespace kvw::test
