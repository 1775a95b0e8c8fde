/*
 * Symbol opens the library through Open on its first call, then looks up the requested name; both
 * record a failure in FError, which Error copies out under the same lock.
 */
#include "foundation/OnDemandLibrary.h"

#include <cstdio>
#include <dlfcn.h>

namespace kvw {

TOnDemandLibrary::TOnDemandLibrary(const char* soname) : FSoname(soname) {}

void TOnDemandLibrary::Open()
{
    FHandle = dlopen(FSoname, RTLD_NOW | RTLD_LOCAL);
    if (FHandle)
        return;
    const char* why = dlerror();
    const std::lock_guard lock(FErrorLock);
    FError = QString::fromLocal8Bit(why ? why : FSoname);
    std::fprintf(stderr, "Unable to load %s: %s\n", FSoname, qPrintable(FError));
}

void* TOnDemandLibrary::Symbol(const char* name)
{
    // Threads calling at the same time wait here until Open returns, so FHandle is settled before
    // it is read. A failed open is not retried.
    std::call_once(FOpened, [this] { Open(); });
    if (!FHandle)
        return nullptr;
    void* address = dlsym(FHandle, name);
    if (!address) {
        const std::lock_guard lock(FErrorLock);
        FError = QStringLiteral("%1 has no routine %2").arg(QString::fromLatin1(FSoname), QString::fromLatin1(name));
        std::fprintf(stderr, "%s\n", qPrintable(FError));
    }
    return address;
}

QString TOnDemandLibrary::Error() const
{
    const std::lock_guard lock(FErrorLock);
    return FError;
}

} // namespace kvw
