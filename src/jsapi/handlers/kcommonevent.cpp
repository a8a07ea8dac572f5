#include "jsapi/handlers/kcommonevent.h"

KCommonEvent::KCommonEvent()
    : QEvent(EventType)
{
}

KCommonEvent::~KCommonEvent() = default;
