#include "qlolite/kxqlojscore.h"

#include "control/webviewcontrol.h"
#include "qlolite/kxnamedobjectinjector.h"

KxNamedObjectInjector* KxQLOJSCore::namedObjectInjector()
{
    static KxNamedObjectInjector injector;
    return control::namedObjectInjectorAvailable() ? &injector : nullptr;
}

KxQLOJSCore* GetQLOJSCore()
{
    static KxQLOJSCore core;
    return control::jsCoreAvailable() ? &core : nullptr;
}
