#include "qlolite/kappcontext.h"

#include "qlolite/jsonhelper.h"

KAppContext::KAppContext(QObject* parent)
    : QObject(parent)
{
}

QString KAppContext::switchMapToString(const QVariantMap& map)
{
    return JsonHelper::variantMapSerialize(map);
}
