#include "datafiles/KVXDigestKeyCache.h"

#include "foundation/BuiltInKeys.h"
#include "foundation/Libeay32HMAC.h"
#include "foundation/Windows1252.h"
#include "loggercomms/KV6PassPhraseRoutines.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace kvw {

namespace {

// The default key and a user's key or two.
constexpr std::size_t kKeysKept = 4;

// A deep copy, so that a caller wiping its key wipes no shared buffer.
QByteArray Unshared(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

class TDigestKeyCache {
public:
    TDigestKeyCache() = default;
    TDigestKeyCache(const TDigestKeyCache&) = delete;
    TDigestKeyCache& operator=(const TDigestKeyCache&) = delete;
    ~TDigestKeyCache()
    {
        for (TEntry& entry : entries_)
            Wipe(entry);
    }

    bool Find(const TDigest32& tag, QByteArray& key)
    {
        const std::lock_guard guard(lock_);
        const auto found = std::find_if(entries_.begin(), entries_.end(),
                                        [&tag](const TEntry& entry) { return entry.tag == tag; });
        if (found == entries_.end())
            return false;
        key = Unshared(found->key);
        std::rotate(entries_.begin(), found, found + 1);  // most recent first
        return true;
    }

    void Keep(const TDigest32& tag, const QByteArray& key)
    {
        const std::lock_guard guard(lock_);
        if (entries_.size() == kKeysKept) {
            Wipe(entries_.back());
            entries_.pop_back();
        }
        entries_.insert(entries_.begin(), TEntry{tag, Unshared(key)});
    }

private:
    struct TEntry {
        TDigest32 tag;
        QByteArray key;
    };

    static void Wipe(TEntry& entry)
    {
        OPENSSL_cleanse(entry.tag.data(), entry.tag.size());
        if (!entry.key.isEmpty())
            OPENSSL_cleanse(entry.key.data(), static_cast<std::size_t>(entry.key.size()));
    }

    std::mutex lock_;
    std::vector<TEntry> entries_;
};

TDigestKeyCache& Cache()
{
    static TDigestKeyCache cache;
    return cache;
}

}  // namespace

bool GetKVXDigestKey(const QByteArray& keyText, QByteArray& digestKey)
{
    digestKey.clear();
    QByteArray tagged = CurrentBuiltInKeys().PassPhraseDigestSalt + keyText;
    TDigest32 tag{};
    const bool tagOK = SHA256OfText(tagged, tag);
    OPENSSL_cleanse(tagged.data(), static_cast<std::size_t>(tagged.size()));
    if (tagOK && Cache().Find(tag, digestKey))
        return true;
    if (!GetPassPhraseDigestText(FromWindows1252(keyText), digestKey))
        return false;
    if (tagOK)
        Cache().Keep(tag, digestKey);
    return true;
}

}  // namespace kvw
