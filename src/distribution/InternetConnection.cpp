#include "distribution/InternetConnection.h"

#include <QNetworkInformation>

namespace kvw {

namespace {

std::function<int()>& Provider()
{
    static std::function<int()> provider;
    return provider;
}

// Without a network-information backend the state is unknown: assume a LAN, as sending then
// fails with its own error rather than waiting for ever.
int SystemConnectionKind()
{
    static const bool loaded = QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = loaded ? QNetworkInformation::instance() : nullptr;
    if (info && info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return kInternetNone;
    return kInternetLAN;
}

}  // namespace

int InternetConnectionKind()
{
    return Provider() ? Provider()() : SystemConnectionKind();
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
