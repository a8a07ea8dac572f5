#pragma once

#include "base/ikuserinfoevent.h"
#include "qlolite/kxcommonwebwidget.h"
#include "services/kpivrawebpageprofiler.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>

namespace pivra {
namespace base {
// The kind of a web widget; consumers define their kinds, the library's own widgets pass -1.
enum KPivraWidgetType : int {
    KPivraWidgetTypeNone = -1,
};
} // namespace base
} // namespace pivra

// The base widget in which consumers show a store page: load timing, a page-load time-out setting,
// a local error page, page callbacks that wait until the page is ready, named values injected into
// the page, user-info updates and skin changes forwarded to the page, and the store's login cookies.
// Abstract (the consumer supplies the page's API object, expected to be a KPivraCommonJsApi).
// GUI thread only. Queued callbacks are released unrun with the widget; they never touch a deleted one.
class KPivraCommonWebWidget : public KxCommonWebWidget, public IKUserInfoEvent {
    Q_OBJECT
public:
    KPivraCommonWebWidget(QWidget* parent, const QString& name, pivra::base::KPivraWidgetType type);
    ~KPivraCommonWebWidget() override;

    void init(const QString& url, const QString& appid, bool needClone, KxWebViewCefJsApiFlag flag) override;

    virtual bool isInPivraEmbedQhPanel() const;
    virtual pivra::base::KPivraWidgetType widgetType();
    virtual QString getMainUrl();
    virtual QString getCookiePath();
    virtual void loadMainPage();
    virtual void loadErrorPage();
    // Called when a load starts and when it ends; consumers arm and stop their load monitors here.
    virtual void startLoadMonitor();
    virtual void stopLoadMonitor();

    void allInfoUpdate(const QVariantMap& info) override;

    // Each entry becomes a dynamic property of the widget.
    void setLoadInfo(const QVariantMap& info);
    void setWidgetType(pivra::base::KPivraWidgetType type);

    Q_INVOKABLE int GetWidgetType();
    Q_INVOKABLE void OnBackGround();
    Q_INVOKABLE void NotifyDisplay();

signals:
    void loadFinished(bool ok);

public slots:
    void showWebWidget();
    void onScriptReady();
    void onNotifyWebPerfCollect();
    void onQueryUserAccountInfoState();
    void callbackToJS(QString callback, QString data, bool flag);
    void callbackToJS(QString callback, QString data);
    void callbackToJS(QString callback, QVariantMap map);
    void injectJsObject(QString objectName, QVariantMap map);
    void onErrorPageLoadedFinished(bool ok);
    void onLoadedFinishedWithCode(const QUrl& url, int code) override;
    void onLoadedTimeout();
    void onSkinChanged();

protected slots:
    void onBrowserCreated() override;
    void onBrowserException(int code) override;
    void onLoadedFinished(bool ok) override;
    virtual void updateCookies();

protected:
    QUrl getErrorPage() override;
    QWidget* createWaitingWidget() override;
    void initWebView() override;
    void loadWebView() override;
    void onCefRenderProcAbnormalTerminate(int type) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void callOnLoadFinish(std::function<void()> closure);
    void runDelayClosure();
    void addCookies(const QString& domainName);
    // Makes the waiting widget current.
    void showTransit();

private:
    void logWebWidgetInfo(const QString& text) const;

    bool errorPageMode = false;
    bool pageReady = false;
    QPointer<QWidget> waitingWidget;
    std::deque<std::function<void()>> delayedClosures;
    pivra::base::KPivraWidgetType m_widgetType;
    QString m_name;
    qint64 loadStartMs = 0;
    QString m_appid;
    int timeoutMs = 20000;
    KPivraWebPageProfiler m_profiler;
};
