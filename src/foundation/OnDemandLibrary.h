#pragma once

// A shared library opened when the program first calls one of its routines, not at start: the
// libraries of e-mail, the web store, spreadsheets and diagnostics archives bring dozens of
// others with them, and loading and relocating them all is much of a start that uses none.

#include <QString>

#include <mutex>

namespace kvw {

class TOnDemandLibrary
{
public:
    // `soname` as the dynamic linker finds it ("libcurl.so.4").
    explicit TOnDemandLibrary(const char* soname);
    // The library stays loaded to the end: worker threads may still be in its routines.
    ~TOnDemandLibrary() = default;
    TOnDemandLibrary(const TOnDemandLibrary&) = delete;
    TOnDemandLibrary& operator=(const TOnDemandLibrary&) = delete;

    // The routine's address, or nullptr when the library or the routine cannot be had (the
    // reason is then written once to the standard error and kept in Error()).
    void* Symbol(const char* name);
    QString Error() const;

private:
    void Open();

    const char* FSoname;
    std::once_flag FOpened;
    void* FHandle = nullptr;
    mutable std::mutex FErrorLock;
    QString FError;
};

// Declares the routine `name` of `library` (a TOnDemandLibrary&) as a function pointer `name##Ptr`
// of the routine's own type, looked up on its first use.
#define KVW_ON_DEMAND(library, name) \
    static const auto name##Ptr = reinterpret_cast<decltype(&::name)>((library).Symbol(#name))

} // namespace kvw
