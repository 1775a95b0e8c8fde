// A port the account may not open, and a port another program holds: the operation is refused at
// once with the reason. The kernel's checks apply to an ordinary account only, so the operation runs
// as the account "nobody" (the tests run as root on CI).

#include "LoggerOpsFixture.h"
#include "platform/ComPort.h"

#include <QFile>

#include <algorithm>
#include <vector>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvw::test {
namespace {

class PortAccessTest : public LoggerOpsTest {
protected:
    // The error dialog the operation shows to the account "nobody", or "opened" when it reached the
    // logger. The operation runs in this process with that account's effective user and groups,
    // which the kernel's checks of the device then apply to; a child forked for it from this
    // process, whose simulator runs on a thread of its own, could inherit a lock held at the fork.
    QString ErrorShownToAnOrdinaryAccount()
    {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr)
            return QStringLiteral("no account nobody");
        std::vector<gid_t> groups(std::size_t(std::max(::getgroups(0, nullptr), 0)));
        if (::getgroups(int(groups.size()), groups.data()) < 0)
            return QStringLiteral("no groups");
        const uid_t user = ::geteuid();
        const gid_t group = ::getegid();
        presenter.Requests.clear();
        if (::setgroups(0, nullptr) != 0 || ::setegid(nobody->pw_gid) != 0 || ::seteuid(nobody->pw_uid) != 0)
            return QStringLiteral("cannot act as nobody");
        const bool opened = CheckForLoggerOKEx(QStringLiteral("DoQueryLogger"), true);
        const bool restored =
            ::seteuid(user) == 0 && ::setegid(group) == 0 && ::setgroups(groups.size(), groups.data()) == 0;
        if (!restored)
            return QStringLiteral("cannot act as root again");
        return opened ? QStringLiteral("opened") : Errors().join(u'|');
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
