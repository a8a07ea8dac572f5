#include "qlolite/kxnamedobjectinjector.h"

#include "control/webviewcontrol.h"

void KxNamedObjectInjector::setObjectValue(
    const QString& key, const QString& value, const QString& objectName, const QString& frame, const QString& flag)
{
    control::recordInjectedObjectValue({ key, value, objectName, frame, flag });
}

void KxNamedObjectInjector::release()
{
    control::recordInjectorRelease();
}
