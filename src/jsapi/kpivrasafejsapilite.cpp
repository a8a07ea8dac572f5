#include "jsapi/kpivrasafejsapilite.h"

#include "jsapi/handlers/kpivrasafejslitecommonutilhandler.h"
#include "jsapi/kpivrajsapilite.h"
#include "qlolite/kxwebviewcontainer.h"
#include "veskara/kveskapplication.h"
#include "veskara/kveskmainwindow.h"

KPivraSafeJSAPILite::KPivraSafeJSAPILite(KxWebViewContainer* container, QWidget* widget)
    : KPivraSafeCommonJSAPI(container, widget)
{
}

QWidget* KPivraSafeJSAPILite::widgetParent()
{
    return KVeskApplication::findRelativeVeskMainWindow(this);
}

void KPivraSafeJSAPILite::initBaseUtil()
{
    if (baseUtil)
        return;
    auto* container = qobject_cast<KxWebViewContainer*>(parent());
    baseUtil = new KPivraJsApiLite(container, widget.data());
    // The lite object is unrestricted: it only sends pushes to the page, so it must never receive the
    // page's calls (the container dispatches to its first bound object), and it goes with this object.
    if (container)
        container->unbindJsObject(baseUtil);
    baseUtil->setParent(this);
}

void KPivraSafeJSAPILite::initCommonUtil()
{
    setHandler(QStringLiteral("common.util"), new KPivraSafeJsLiteCommonUtilHandler(this, this));
}
