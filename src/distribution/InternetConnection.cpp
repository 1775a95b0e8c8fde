#include "distribution/InternetConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>

namespace kvw {

namespace {

// The system's answer must not hold up the GUI thread for long.
constexpr int kNetworkManagerTimeoutMs = 500;

std::function<int()>& Provider()
{
    static std::function<int()> provider;
    return provider;
}

// The state NetworkManager reports, or nothing when there is no bus, no service or no answer in time.
std::optional<std::uint32_t> NetworkManagerState()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return std::nullopt;
    const QString service = QStringLiteral("org.freedesktop.NetworkManager");
    QDBusMessage query = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/NetworkManager"),
                                                        QStringLiteral("org.freedesktop.DBus.Properties"),
                                                        QStringLiteral("Get"));
    query << service << QStringLiteral("State");
    const QDBusMessage reply = bus.call(query, QDBus::Block, kNetworkManagerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    bool ok = false;
    const std::uint32_t state = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(state) : std::nullopt;
}

}  // namespace

int InternetConnectionKindOf(std::optional<std::uint32_t> networkManagerState)
{
    constexpr std::uint32_t kAsleep = 10;
    constexpr std::uint32_t kDisconnected = 20;
    constexpr std::uint32_t kDisconnecting = 30;
    // Anything unsure is taken for a LAN: sending then fails with its own error rather than
    // never being tried.
    if (!networkManagerState)
        return kInternetLAN;
    const std::uint32_t state = *networkManagerState;
    return state == kAsleep || state == kDisconnected || state == kDisconnecting ? kInternetNone : kInternetLAN;
}

int InternetConnectionKind()
{
    return Provider() ? Provider()() : InternetConnectionKindOf(NetworkManagerState());
}

bool InternetConnected(int kind)
{
    return kind >= 1 && kind <= 3;
}

void SetInternetConnectionProvider(std::function<int()> provider)
{
    Provider() = std::move(provider);
}

}  // namespace kvw
