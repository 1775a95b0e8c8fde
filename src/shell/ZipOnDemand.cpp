// The libzip routines the diagnostics archive calls, with libzip loaded by the first archive.
// When it cannot be loaded no archive can be opened, which the report shows as for any failure.
#include "shell/ZipOnDemand.h"

#include "foundation/OnDemandLibrary.h"

#include <zip.h>

namespace {

// The one library object all the routines below share, constructed at the first call of any of
// them.
kvw::TOnDemandLibrary& Zip()
{
    static kvw::TOnDemandLibrary library(KVW_ZIP_SONAME);
    return library;
}

} // namespace

// Calls the routine defined below, not libzip directly, so the text is empty when the version
// cannot be had.
QString kvw::ZipLibraryVersionText()
{
    const char* version = zip_libzip_version();
    return version != nullptr ? QString::fromLatin1(version) : QString();
}

extern "C" {

// These definitions carry libzip's own names and C linkage, so code written against zip.h calls
// them unchanged; their signatures must stay equal to those in zip.h. Each one looks up its
// pointer and returns a failure value when that is null.
const char* zip_libzip_version(void)
{
    KVW_ON_DEMAND(Zip(), zip_libzip_version);
    return zip_libzip_versionPtr ? zip_libzip_versionPtr() : nullptr;
}

// Without the library the structure is still zeroed, so the caller never reads undefined fields.
void zip_error_init(zip_error_t* error)
{
    KVW_ON_DEMAND(Zip(), zip_error_init);
    if (zip_error_initPtr)
        zip_error_initPtr(error);
    else
        *error = zip_error_t{};
}

// Nothing to release without the library, as the zeroed structure owns no memory.
void zip_error_fini(zip_error_t* error)
{
    KVW_ON_DEMAND(Zip(), zip_error_fini);
    if (zip_error_finiPtr)
        zip_error_finiPtr(error);
}

// When the routine is missing, null comes back and data stays with the caller, even if freeP is
// not zero.
zip_source_t* zip_source_buffer_create(const void* data, zip_uint64_t size, int freeP, zip_error_t* error)
{
    KVW_ON_DEMAND(Zip(), zip_source_buffer_create);
    return zip_source_buffer_createPtr ? zip_source_buffer_createPtr(data, size, freeP, error) : nullptr;
}

// Without the routine error is left untouched, so the null result is the sign of failure, not the
// error code.
zip_t* zip_open_from_source(zip_source_t* source, int flags, zip_error_t* error)
{
    KVW_ON_DEMAND(Zip(), zip_open_from_source);
    return zip_open_from_sourcePtr ? zip_open_from_sourcePtr(source, flags, error) : nullptr;
}

zip_source_t* zip_source_buffer(zip_t* archive, const void* data, zip_uint64_t size, int freeP)
{
    KVW_ON_DEMAND(Zip(), zip_source_buffer);
    return zip_source_bufferPtr ? zip_source_bufferPtr(archive, data, size, freeP) : nullptr;
}

// Entry indexes start at 0, so -1 cannot be taken for one. The source has then not been handed
// over and is still the caller's to free.
zip_int64_t zip_file_add(zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags)
{
    KVW_ON_DEMAND(Zip(), zip_file_add);
    return zip_file_addPtr ? zip_file_addPtr(archive, name, source, flags) : -1;
}

// A failed close leaves the archive open, so the caller still has to discard it.
int zip_close(zip_t* archive)
{
    KVW_ON_DEMAND(Zip(), zip_close);
    return zip_closePtr ? zip_closePtr(archive) : -1;
}

void zip_discard(zip_t* archive)
{
    KVW_ON_DEMAND(Zip(), zip_discard);
    if (zip_discardPtr)
        zip_discardPtr(archive);
}

void zip_source_keep(zip_source_t* source)
{
    KVW_ON_DEMAND(Zip(), zip_source_keep);
    if (zip_source_keepPtr)
        zip_source_keepPtr(source);
}

void zip_source_free(zip_source_t* source)
{
    KVW_ON_DEMAND(Zip(), zip_source_free);
    if (zip_source_freePtr)
        zip_source_freePtr(source);
}

int zip_source_open(zip_source_t* source)
{
    KVW_ON_DEMAND(Zip(), zip_source_open);
    return zip_source_openPtr ? zip_source_openPtr(source) : -1;
}

int zip_source_close(zip_source_t* source)
{
    KVW_ON_DEMAND(Zip(), zip_source_close);
    return zip_source_closePtr ? zip_source_closePtr(source) : -1;
}

int zip_source_seek(zip_source_t* source, zip_int64_t offset, int whence)
{
    KVW_ON_DEMAND(Zip(), zip_source_seek);
    return zip_source_seekPtr ? zip_source_seekPtr(source, offset, whence) : -1;
}

// Position 0 is valid, so failure has to be negative.
zip_int64_t zip_source_tell(zip_source_t* source)
{
    KVW_ON_DEMAND(Zip(), zip_source_tell);
    return zip_source_tellPtr ? zip_source_tellPtr(source) : -1;
}

// A result of 0 means the end of the data; -1 keeps a missing routine from looking like an empty
// source.
zip_int64_t zip_source_read(zip_source_t* source, void* data, zip_uint64_t size)
{
    KVW_ON_DEMAND(Zip(), zip_source_read);
    return zip_source_readPtr ? zip_source_readPtr(source, data, size) : -1;
}

} // extern "C"
