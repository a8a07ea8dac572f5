#include "qlolite/kskin.h"

KSkin::KSkin(QObject* parent)
    : QObject(parent)
{
}

void KSkin::notifySkinChanged()
{
    emit skinChanged();
}
