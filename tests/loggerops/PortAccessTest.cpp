// A port the account may not open, and a port another program holds: the operation is refused at
// once with the reason. The kernel's checks apply to an ordinary account only, so the operation runs
// in a child process under the account "nobody" (the tests run as root on CI).

#include "LoggerOpsFixture.h"
#include "platform/ComPort.h"

#include <QFile>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kvw::test {
namespace {

class PortAccessTest : public LoggerOpsTest {
protected:
    // The error dialog the operation shows when run as "nobody"; empty when it showed none.
    QString ErrorShownToAnOrdinaryAccount()
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            return QStringLiteral("no account nobody");
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0)
            return QStringLiteral("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
                ::_exit(2);
            const bool opened = CheckForLoggerAndLeaveOpenOK(QStringLiteral("DoQueryLogger"));
            const QByteArray text = opened ? QByteArray("opened") : Errors().join(u'|').toUtf8();
            const bool written = ::write(pipeEnds[1], text.constData(), std::size_t(text.size())) == text.size();
            ::_exit(written ? 0 : 3);
        }
        ::close(pipeEnds[1]);
        QByteArray text;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            text.append(buffer, n);
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return QStringLiteral("child ended with status %1").arg(status);
        return QString::fromUtf8(text);
    }
};

TEST_F(PortAccessTest, ADeviceTheAccountMayNotOpenOrThatIsInUseIsToldWithItsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another account needs root";
    AttachJov();
    const QString device = jov->DevicePath();
    const QByteArray native = QFile::encodeName(device);

    // The terminal as the system makes it: its owner and its group only.
    ASSERT_EQ(::chmod(native.constData(), 0620), 0);
    const QString denied = ErrorShownToAnOrdinaryAccount();
    EXPECT_TRUE(denied.startsWith(QStringLiteral("Unable to open COM%1").arg(kCOMNumber))) << denied.toStdString();
    EXPECT_TRUE(denied.contains(QStringLiteral("You may not open the device %1. Your account must be a member of the group \"%2\"")
                                    .arg(device, QFileInfo(device).group())))
        << denied.toStdString();

    // Open to all, but held by another program that asked for it alone.
    ASSERT_EQ(::chmod(native.constData(), 0666), 0);
    ComPort holder;
    ASSERT_TRUE(holder.OpenDevice(device));
    const QString busy = ErrorShownToAnOrdinaryAccount();
    EXPECT_TRUE(busy.startsWith(QStringLiteral("Unable to open COM%1").arg(kCOMNumber))) << busy.toStdString();
    EXPECT_TRUE(busy.contains(QStringLiteral("The device %1 is in use by another program.").arg(device))) << busy.toStdString();

    // Once it is let go, the same account reaches the logger.
    holder.Close();
    EXPECT_EQ(ErrorShownToAnOrdinaryAccount(), QStringLiteral("opened"));
}

}  // namespace
}  // namespace kvw::test
