#include "handlers/ugcresource/ugcservice/kugcresourceinfo.h"

#include <QMetaEnum>

#include <cmath>
#include <limits>

namespace {

template <typename Enum> int enumValueByUpperName(const QVariant& value, int fallback)
{
    const QByteArray name = value.toString().toUpper().toLatin1();
    bool ok = false;
    const int found = QMetaEnum::fromType<Enum>().keyToValue(name.constData(), &ok);
    return ok ? found : fallback;
}

// A byte count from a page. A negative number would wrap to an enormous size, and a double beyond
// 64 bits has no defined conversion; both read as 0, like a missing size.
quint64 sizeFromVariant(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number) || number < 0 || number >= 18446744073709551616.0)
            return 0;
        // Qt rounds a double only within the signed 64-bit range.
        return number < 9223372036854775808.0 ? value.toULongLong() : quint64(number);
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return value.toLongLong() < 0 ? 0 : value.toULongLong();
    default:
        return value.toULongLong();
    }
}

// An int from a page. A 64-bit number beyond the int range would keep only its low bits, and a double
// beyond it has no defined conversion; both read as 0, like a missing value.
int intFromVariant(const QVariant& value)
{
    switch (value.userType()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) && number >= -2147483648.0 && number <= 2147483647.0 ? value.toInt() : 0;
    }
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        return number <= qulonglong(std::numeric_limits<int>::max()) ? int(number) : 0;
    }
    default: {
        // Texts too are read as 64-bit numbers first.
        const qlonglong number = value.toLongLong();
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() ? int(number) : 0;
    }
    }
}

} // namespace

KUgcResourceInfo KUgcResourceInfo::fromMap(const QVariantMap& map)
{
    KUgcResourceInfo info;
    info.id = map.value(QStringLiteral("id")).toString();
    info.resType = enumValueByUpperName<KUgcEnum::KUgcResourceType>(
        map.value(QStringLiteral("resType")), KUgcEnum::invalidResource);
    info.appType
        = enumValueByUpperName<KUgcEnum::KUgcAppType>(map.value(QStringLiteral("appType")), KUgcEnum::invalidApp);
    info.suffix = map.value(QStringLiteral("suffix")).toString();
    info.name = info.id + QLatin1Char('.') + info.suffix;
    info.size = sizeFromVariant(map.value(QStringLiteral("size")));
    info.md5 = map.value(QStringLiteral("md5")).toString();
    info.cloudFileId = map.value(QStringLiteral("cloudFileId")).toString();
    info.localFilePath = map.value(QStringLiteral("localFilePath")).toString();
    info.localThumbFilePaths = map.value(QStringLiteral("localThumbFilePaths")).toStringList();
    info.applyAction = intFromVariant(map.value(QStringLiteral("applyAction"), 0));
    info.setBg = map.value(QStringLiteral("setBg"), false).toBool();
    info.errorCode = intFromVariant(map.value(QStringLiteral("errorCode")));
    return info;
}

QVariantMap KUgcResourceInfo::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("id"), id);
    map.insert(QStringLiteral("resType"), enumKeyLower(KUgcEnum::KUgcResourceType(resType)));
    map.insert(QStringLiteral("appType"), enumKeyLower(KUgcEnum::KUgcAppType(appType)));
    map.insert(QStringLiteral("name"), name);
    map.insert(QStringLiteral("size"), size);
    map.insert(QStringLiteral("md5"), md5);
    map.insert(QStringLiteral("suffix"), suffix);
    map.insert(QStringLiteral("cloudFileId"), cloudFileId);
    map.insert(QStringLiteral("localFilePath"), localFilePath);
    map.insert(QStringLiteral("errorCode"), errorCode);
    map.insert(QStringLiteral("previewCdnLinks"), previewCdnLinks);
    map.insert(QStringLiteral("internExtraInfo"), internExtraInfo);
    map.insert(QStringLiteral("applyAction"), applyAction);
    map.insert(QStringLiteral("setBg"), setBg);
    return map;
}
