// The libcurl routines the program calls, with the library loaded on the first of them (the
// first e-mail or web request). When it cannot be loaded each routine fails as libcurl's own
// would: no handle, a failed start, and a text that says why.
#include "foundation/OnDemandLibrary.h"

#include <curl/curl.h>

#include <cstdarg>

namespace {

kvw::TOnDemandLibrary& Curl()
{
    static kvw::TOnDemandLibrary library(KVW_CURL_SONAME);
    return library;
}

// Function pointers travel through the argument list as pointers to some function.
using TAnyRoutine = void (*)();

// libcurl's own routines take their variable arguments after an enumeration, as these must to keep
// its signatures; the enumerations are int-sized, so nothing is promoted.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

} // namespace

extern "C" {

CURLcode(curl_global_init)(long flags)
{
    KVW_ON_DEMAND(Curl(), curl_global_init);
    return curl_global_initPtr ? curl_global_initPtr(flags) : CURLE_FAILED_INIT;
}

CURL*(curl_easy_init)(void)
{
    KVW_ON_DEMAND(Curl(), curl_easy_init);
    return curl_easy_initPtr ? curl_easy_initPtr() : nullptr;
}

// The option number tells the type of its value, as libcurl reads it.
CURLcode(curl_easy_setopt)(CURL* curl, CURLoption option, ...)
{
    KVW_ON_DEMAND(Curl(), curl_easy_setopt);
    if (!curl_easy_setoptPtr)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = curl_easy_setoptPtr(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = curl_easy_setoptPtr(curl, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = curl_easy_setoptPtr(curl, option, va_arg(arguments, TAnyRoutine));
    else if (option < CURLOPTTYPE_BLOB)
        result = curl_easy_setoptPtr(curl, option, va_arg(arguments, curl_off_t));
    else
        result = curl_easy_setoptPtr(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

// Every piece of information is returned through a pointer.
CURLcode(curl_easy_getinfo)(CURL* curl, CURLINFO info, ...)
{
    KVW_ON_DEMAND(Curl(), curl_easy_getinfo);
    if (!curl_easy_getinfoPtr)
        return CURLE_FAILED_INIT;
    va_list arguments;
    va_start(arguments, info);
    const CURLcode result = curl_easy_getinfoPtr(curl, info, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

CURLcode(curl_easy_perform)(CURL* curl)
{
    KVW_ON_DEMAND(Curl(), curl_easy_perform);
    return curl_easy_performPtr ? curl_easy_performPtr(curl) : CURLE_FAILED_INIT;
}

void(curl_easy_cleanup)(CURL* curl)
{
    KVW_ON_DEMAND(Curl(), curl_easy_cleanup);
    if (curl_easy_cleanupPtr)
        curl_easy_cleanupPtr(curl);
}

const char*(curl_easy_strerror)(CURLcode code)
{
    KVW_ON_DEMAND(Curl(), curl_easy_strerror);
    return curl_easy_strerrorPtr ? curl_easy_strerrorPtr(code) : "The libcurl library could not be loaded";
}

curl_slist*(curl_slist_append)(curl_slist* list, const char* text)
{
    KVW_ON_DEMAND(Curl(), curl_slist_append);
    return curl_slist_appendPtr ? curl_slist_appendPtr(list, text) : nullptr;
}

void(curl_slist_free_all)(curl_slist* list)
{
    KVW_ON_DEMAND(Curl(), curl_slist_free_all);
    if (curl_slist_free_allPtr)
        curl_slist_free_allPtr(list);
}

curl_version_info_data*(curl_version_info)(CURLversion version)
{
    KVW_ON_DEMAND(Curl(), curl_version_info);
    return curl_version_infoPtr ? curl_version_infoPtr(version) : nullptr;
}

} // extern "C"
