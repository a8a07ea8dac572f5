#pragma once

#include "base/kpivraexport.h"
#include "jsapi/handlers/kpivrajsutilhandler.h"

// The "pivra.util" handler of the lite JS API object: has the store's network service load the
// plug-in, tells the page the load's progress ("pluginloadProgress") and end ("pluginloadFailed",
// "pluginloadComplete"), and places the page in the host's main window. GUI thread only.
class PIVRA_EXPORT KPivraJsLiteUtilHandler : public KPivraJsUtilHandler {
    Q_OBJECT
public:
    KPivraJsLiteUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);
    ~KPivraJsLiteUtilHandler() override;

    void doOpenVeskPluginPage(
        const QString& pluginName, const QString& pageType, const QString& query, bool pageMoveToNext) override;
    using KPivraJsUtilHandler::doOpenVeskPluginPage;

private:
    void onPluginLoaded(
        bool ok, const QString& pluginName, const QString& pageType, const QString& query, bool pageMoveToNext);
};
