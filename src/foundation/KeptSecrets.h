#pragma once

// Secrets dear to derive, kept in memory only for the process's next asks: each under a digest of
// what it was derived from rather than that text itself, the most recent first, wiped when it
// leaves or the process ends. Safe to share between threads.

#include "foundation/Libeay32HMAC.h"

#include <QByteArray>
#include <cstddef>
#include <mutex>
#include <vector>

namespace kvw {

class TKeptSecrets
{
public:
    explicit TKeptSecrets(std::size_t capacity) : capacity_(capacity) {}
    TKeptSecrets(const TKeptSecrets&) = delete;
    TKeptSecrets& operator=(const TKeptSecrets&) = delete;
    ~TKeptSecrets();

    // A copy of its own, so that a caller wiping the secret wipes no kept buffer.
    bool Find(const TDigest32& tag, QByteArray& secret);
    void Keep(const TDigest32& tag, const QByteArray& secret);

private:
    struct TEntry
    {
        TDigest32 tag;
        QByteArray secret;
    };

    static void Wipe(TEntry& entry);

    std::size_t capacity_;
    std::mutex lock_;
    std::vector<TEntry> entries_;
};

}  // namespace kvw
