/*
 * Holds a short list of secrets under their digests, guarded by one lock. Keep puts an entry in
 * front and drops the last one when the list is full; Find moves a hit to the front, so the entry
 * unused longest goes first.
 */
#include "foundation/KeptSecrets.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace kvw {

namespace {

// Copies of a QByteArray share one buffer, and writing through data() detaches first; without a
// buffer of its own, wiping an entry would clear a fresh copy instead.
QByteArray Unshared(const QByteArray& bytes)
{
    return QByteArray(bytes.constData(), bytes.size());
}

}  // namespace

TKeptSecrets::~TKeptSecrets()
{
    for (TEntry& entry : entries_)
        Wipe(entry);
}

bool TKeptSecrets::Find(const TDigest32& tag, QByteArray& secret)
{
    const std::lock_guard guard(lock_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&tag](const TEntry& entry) { return entry.tag == tag; });
    if (found == entries_.end())
        return false;
    secret = Unshared(found->secret);
    std::rotate(entries_.begin(), found, found + 1);
    return true;
}

void TKeptSecrets::Keep(const TDigest32& tag, const QByteArray& secret)
{
    const std::lock_guard guard(lock_);
    if (entries_.size() == capacity_) {
        Wipe(entries_.back());
        entries_.pop_back();
    }
    entries_.insert(entries_.begin(), TEntry{tag, Unshared(secret)});
}

void TKeptSecrets::Wipe(TEntry& entry)
{
    OPENSSL_cleanse(entry.tag.data(), entry.tag.size());
    if (!entry.secret.isEmpty())
        OPENSSL_cleanse(entry.secret.data(), static_cast<std::size_t>(entry.secret.size()));
}

}  // namespace kvw
