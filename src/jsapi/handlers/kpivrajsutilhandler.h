#pragma once

#include "base/kpivraexport.h"
#include "qlolite/kxwebviewjsapihandler.h"

#include <QString>
#include <QVariantMap>

class KxWebViewAsynJSObject;
class KxWebViewJSContext;

// The "pivra.util" page methods: desktop shortcuts, a plug-in's feature list, and the opening of a
// plug-in's page, which a subclass carries out. Answers go to the JS object the handler was made
// with; once that object is gone, later answers are dropped. GUI thread only.
class PIVRA_EXPORT KPivraJsUtilHandler : public KxWebViewJSApiHandler {
    Q_OBJECT
public:
    KPivraJsUtilHandler(QObject* parent, KxWebViewAsynJSObject* jsObject);
    ~KPivraJsUtilHandler() override;

    // Opens pluginName's page of pageType; query holds every argument of the page's call.
    virtual void doOpenVeskPluginPage(
        const QString& pluginName, const QString& pageType, const QString& query, bool pageMoveToNext)
        = 0;
    // Builds the query from the call's arguments and opens the page.
    void doOpenVeskPluginPage(
        KxWebViewJSContext& ctx, const QString& pluginName, const QString& pageType, bool pageMoveToNext);

public slots:
    void openVeskPluginPage(KxWebViewJSContext& ctx);
    virtual void creatDesktopShortCut(KxWebViewJSContext& ctx);
    virtual void resolveDesktopShortCut(KxWebViewJSContext& ctx);
    virtual void deleteDesktopShortCut(KxWebViewJSContext& ctx);
    void getPluginFeatureList(KxWebViewJSContext& ctx);

protected:
    // Calls page function name with the map as JSON, when the JS object still exists.
    void sendEvent(const QString& name, const QVariantMap& map);
};
