/*
 * Trims typed pass phrases, judges them and derives the digest a logger keeps. The text checks
 * share one trim, so blanks at either end do not change their verdict. The digest starts from a
 * salted hash of the sanitised phrase and is then rehashed a fixed number of times; the 4-byte and
 * 16-byte forms are cut from that one result. A hash that fails comes back as false, which callers
 * must look at before they use the output.
 */
#include "loggercomms/KV6PassPhraseRoutines.h"

#include "foundation/BuiltInKeys.h"
#include "foundation/FormattingUtilities.h"
#include "foundation/Libeay32HMAC.h"
#include "foundation/Windows1252.h"

#include <cstring>
#include <openssl/crypto.h>

namespace kvw {

namespace {

bool IsTrimmed(QChar c)
{
    return c.unicode() <= 32;
}

// Blanks and control characters off both ends.
QString TrimText(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

} // namespace

QString SanitisePassPhrase(const QString& text)
{
    QString result = TrimText(text);
    // Inner spaces survive, as this test stops below 32 while the trim takes 32 too: a, tab, b,
    // space, c comes out as "ab c".
    result.removeIf([](QChar c) { return c.unicode() < 32; });
    return result;
}

bool PassPhraseIsBlank(const QString& text)
{
    return TrimText(text).isEmpty();
}

bool PassPhraseIsZero(const QString& text)
{
    const QString t = TrimText(text);
    qsizetype at = (t.startsWith(u'+') || t.startsWith(u'-')) ? 1 : 0;
    // Nothing is left after the sign, so an empty text or a lone "+" is not zero, while "-000" is.
    if (at == t.size())
        return false;
    for (; at < t.size(); ++at)
        if (t[at] != u'0')
            return false;
    return true;
}

bool SamePassPhrase(const QString& a, const QString& b)
{
    return SanitisePassPhrase(a) == SanitisePassPhrase(b);
}

QString ValidatePassPhrase(const QString& text)
{
    const QString t = TrimText(text);
    if (t.size() > MaxPassPhraseCharacters)
        return QStringLiteral("Passphrase exceeds %1 characters").arg(MaxPassPhraseCharacters);
    // A tab between two letters is refused here, although SanitisePassPhrase would drop it
    // silently.
    for (const QChar c : t)
        if (c.unicode() < 32)
            return SafeFormat(QStringLiteral("Passphrase contains an invalid character: \"%s\" (%2.2xh)"),
                              {QString(c), int(c.unicode())});
    return QStringLiteral("OK");
}

bool PassPhraseIsValid(const QString& text)
{
    return ValidatePassPhrase(text).compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

bool CalculatePassPhraseDigest(const QString& text, const QByteArray& salt, QByteArray& digest)
{
    digest.clear();
    if (salt.size() != PassPhraseDigestSaltLength)
        return false;
    const QByteArray phrase = ToWindows1252(text);
    TDigest32 d{};
    bool ok = SHA256OfText(ToWindows1252(SanitisePassPhrase(text)) + salt, d);
    QByteArray round;
    // Each round hashes the raw bytes of the previous digest followed by the phrase bytes; the
    // test of ok ends the rounds at the first hash that fails.
    for (int i = 0; ok && i < PassPhraseDigestRounds; ++i) {
        round = DigestToRawString(d) + phrase;
        ok = SHA256OfText(round, d);
    }
    if (!round.isEmpty())
        OPENSSL_cleanse(round.data(), static_cast<size_t>(round.size()));
    if (ok)
        digest = DigestToRawString(d);
    return ok;
}

bool CalculatePassPhraseDigest(const QString& text, QByteArray& digest)
{
    return CalculatePassPhraseDigest(text, CurrentBuiltInKeys().PassPhraseDigestSalt, digest);
}

bool GetPassPhraseDigestText(const QString& text, QByteArray& digest)
{
    return CalculatePassPhraseDigest(text, digest);
}

bool PassPhraseDigest32(const QString& text, std::uint32_t& value)
{
    value = 0;
    QByteArray digest;
    if (!CalculatePassPhraseDigest(text, digest))
        return false;
    // Digest bytes 01 02 03 04 give 04030201 hex, as the first byte is shifted in last.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(digest[i]);
    return true;
}

bool PassPhraseDigest16(const QString& text, std::uint8_t (&destination)[PassPhraseDigest16Size])
{
    // Zeroed first, so a failure leaves zero bytes and not the old contents; the return value
    // tells the two apart.
    std::memset(destination, 0, sizeof destination);
    QByteArray digest;
    if (!CalculatePassPhraseDigest(text, digest))
        return false;
    std::memcpy(destination, digest.constData(), sizeof destination);
    return true;
}

bool PassPhraseRefusal(TKV6InterfaceResult result)
{
    return result == KV6Result::PassphraseMismatch || result == KV6Result::AccessDenied ||
           result == KV6Result::LoggerIsLocked;
}

} // namespace kvw
