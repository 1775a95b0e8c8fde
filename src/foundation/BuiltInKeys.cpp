/*
 * Holds two key sets built from the same literals: one that stays as built and one in force that
 * can be replaced. SetBuiltInKeys checks each incoming value only for its length and assigns the
 * whole set in one statement at the end. No lock guards that assignment against readers.
 */
#include "foundation/BuiltInKeys.h"

namespace kvw {

namespace {

TBuiltInKeys MakeDefaults()
{
    return TBuiltInKeys{
        QByteArrayLiteral("7uEN1duZqWXY1Jg0"),
        QByteArrayLiteral("676v14sU2W5vyL29dsF70E718w4P5Cy2"),
        QByteArrayLiteral("nEt9eVGbDco1IxVH6CtTwuUpnDrfvqJxU7crbVhK"),
        QByteArrayLiteral("6FF77355642F3685d6ozr1MDCd9CAreH"),
    };
}

TBuiltInKeys& Current()
{
    static TBuiltInKeys keys = MakeDefaults();
    return keys;
}

bool TakeIfLength(QByteArray& target, const QByteArray& value, int length)
{
    if (value.size() != length)
        return false;
    target = value;
    return true;
}

} // namespace

const TBuiltInKeys& DefaultBuiltInKeys()
{
    static const TBuiltInKeys defaults = MakeDefaults();
    return defaults;
}

const TBuiltInKeys& CurrentBuiltInKeys()
{
    return Current();
}

bool SetBuiltInKeys(const TBuiltInKeys& keys)
{
    // Starts from the defaults, not from the set in force, so a refused value drops one installed
    // by an earlier call.
    TBuiltInKeys next = DefaultBuiltInKeys();
    bool ok = TakeIfLength(next.ScrambledSettingTextKey, keys.ScrambledSettingTextKey, SettingTextKeyLength);
    // The call stands left of && so that it still runs after an earlier refusal.
    ok = TakeIfLength(next.ScrambledDefaultDigestKey, keys.ScrambledDefaultDigestKey,
                      DefaultDigestKeyLength) &&
         ok;
    ok = TakeIfLength(next.ScramblingKey, keys.ScramblingKey, ScramblingKeyLength) && ok;
    ok = TakeIfLength(next.PassPhraseDigestSalt, keys.PassPhraseDigestSalt, PassPhraseDigestSaltLength) && ok;
    Current() = next;
    return ok;
}

} // namespace kvw
