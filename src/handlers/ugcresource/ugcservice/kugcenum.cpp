#include "handlers/ugcresource/ugcservice/kugcenum.h"

#include <QMetaEnum>

namespace {

template <typename Enum> QString lowerKey(Enum value)
{
    // valueToKey gives null for a value without an enumerator, which reads as an empty text.
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value))).toLower();
}

} // namespace

KUgcEnum::KUgcEnum() = default;

QString enumKeyLower(KUgcEnum::KUgcResourceType value)
{
    return lowerKey(value);
}

QString enumKeyLower(KUgcEnum::KUgcAppType value)
{
    return lowerKey(value);
}

QString ugcErrorCodeKey(KUgcEnum::KUgcErrorCode value)
{
    return lowerKey(value);
}
