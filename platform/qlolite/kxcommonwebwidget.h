#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

class KxWebViewContainer;
class QStackedLayout;

namespace qlolite {
class KxCommonJsApi;
}

// How much of the JS API a page's browser gets; passed through to the consumer's API object.
enum KxWebViewCefJsApiFlag {
    KxWebViewCefJsApiDefault = 0,
    KxWebViewCefJsApiNone = 1,
};

// Base of the widgets that show a page: a stacked layout with a waiting widget and the browser,
// the web-view container and the page's API object. init() makes them and calls the hooks in load
// order: createWaitingWidget, initWebView, loadWebView; the container's reports then arrive at
// onBrowserCreated, onLoadedFinished, onLoadedFinishedWithCode, onCefRenderProcAbnormalTerminate and
// onBrowserException (connected by signature, so that subclasses may rewire them), and the browser's
// Qt events and native messages at webViewEventFilter and cefWinMessage.
// GUI thread only. The widget owns the container, which owns the API object.
class KxCommonWebWidget : public QWidget {
    Q_OBJECT
public:
    explicit KxCommonWebWidget(QWidget* parent = nullptr);
    ~KxCommonWebWidget() override;

    virtual void init(const QString& url, const QString& appid, bool needClone, KxWebViewCefJsApiFlag flag);
    // The page's API object on container (which becomes its parent); supplied by the consumer.
    virtual qlolite::KxCommonJsApi* createJsApi(KxWebViewContainer* container, KxWebViewCefJsApiFlag flag) = 0;
    virtual int webviewType() const;

    KxWebViewContainer* container() const;
    qlolite::KxCommonJsApi* jsApi() const;
    QString url() const;
    QStackedLayout* stackedLayout() const;

    void setPageFlag(const QString& flag);
    QString pageFlag() const;
    // True when the browser should not take the keyboard focus.
    bool takeFocus() const;
    void setTakeFocus(bool take);
    // Whether the page's browser may be cloned into another window.
    void setNeedClone(bool needClone);
    bool needClone() const;
    // Dialog mode: closeWindow closes the widget's window; otherwise it only hides the widget.
    void setDialogMode(bool on);
    bool isDialogMode() const;
    // True once the page asked to hide the window's close button.
    bool isCloseButtonHidden() const;
    // Closes (dialog mode) or hides the widget's window; code tells why (0: the user).
    void closeWindow(int code);

protected:
    virtual void initWebView();
    virtual void loadWebView();
    // The built-in page shown when loading fails.
    virtual QUrl getErrorPage();
    virtual QWidget* createWaitingWidget();
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Qt events of the browser widget; true swallows the event.
    virtual bool webViewEventFilter(QEvent* event);
    // Messages of the browser's native window (window id, message, wParam, lParam).
    virtual void cefWinMessage(uint window, uint message, uint wParam, uint lParam);

protected slots:
    // Loads the page URL again.
    virtual void onBrowserCreated();
    virtual void onLoadedFinished(bool ok);
    virtual void onBrowserException(int code);
    // Key events of the browser (see KxWebViewContainer::keyBoardEvent); not connected by the base.
    virtual void onKeyBoardEvent(int type, int key, int modifiers);
    // The page is ready: the browser replaces the waiting widget.
    virtual void onWebLoadFinished();
    virtual void onHideCloseBtn();

signals:
    void closeButtonHidden();
    // Before closeWindow closes or hides the window.
    void windowClosing(int code);

public slots:
    virtual void onLoadedFinishedWithCode(const QUrl& url, int code);
    virtual void onCefRenderProcAbnormalTerminate(int type);

private:
    void adoptBrowserWidget();

    QString m_url;
    QString m_pageFlag;
    bool m_takeFocus = false;
    bool m_needClone = true;
    bool m_dialogMode = false;
    bool m_closeButtonHidden = false;
    QPointer<QWidget> m_filteredBrowser;
    KxWebViewCefJsApiFlag m_jsApiFlag = KxWebViewCefJsApiDefault;
    QStackedLayout* m_stack = nullptr;
    QPointer<KxWebViewContainer> m_container;
    QPointer<qlolite::KxCommonJsApi> m_jsApi;
};
