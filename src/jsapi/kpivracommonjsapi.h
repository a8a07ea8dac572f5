#pragma once

#include "base/applyresultinfo.h"
#include "base/functionerror.h"
#include "base/kpivrabatchdownloadparam.h"
#include "base/kpivraexport.h"
#include "base/resourceinfo.h"
#include "qlolite/kpivraresnetworktypes.h"
#include "qlolite/kxcommonjsapi.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

class IKPivraResourceHandler;
class KPivraCommonHttpAccess;
class KPivraJsUtilHandler;
class KxWebViewContainer;
class KxWebViewJSContext;
class QNetworkReply;
class QWidget;

// The abstract JavaScript API object of the store pages. A consumer creates a concrete subclass on the
// web-view container that shows a store page; the page calls its public slots by plain name and its
// registered handlers by dotted name. GUI thread only. The object lives until its owner deletes it.
class PIVRA_EXPORT KPivraCommonJsApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    KPivraCommonJsApi(KxWebViewContainer* container, QWidget* host);
    ~KPivraCommonJsApi() override;

    void initHandlers() override;
    void init() override;
    QWidget* createNewUrlWidget(const QString& url, const QVariantMap& args) override;
    QString getLocalStoragePath() override;
    QString getSkinConfigPath() override;

    Q_INVOKABLE void CallbackToJS(const QString& callback, const QString& json, bool flag);
    Q_INVOKABLE QWidget* GetHostWidget();
    Q_INVOKABLE QString GetModuleName();
    Q_INVOKABLE void NotifyJsHidePreview();
    QWidget* hostWidget() const;

    // Push channel: notifications wait in order until the page registers its push function.
    void ensureNotifyJsActionAndData(const QString& action, const QString& data);
    void notifyJsActionAndDataObject(const QString& action, const QString& data);
    // Sends {"callstatus": "ok", "result": map} to callback.
    void notifyCallback(const QString& callback, const QVariantMap& map);

    // The object's own virtual operations, in this order (consumers derive from this class).
    virtual void notifyJsHidePreview();
    virtual QString getModuleName();
    virtual QString getModuleVersion();
    virtual QString getFeedBackUrl();
    // The concrete object registers its own handlers here.
    virtual void initPivraResourceHandler() = 0;

public slots:
    virtual void insertOnlineResource(KxWebViewJSContext& ctx);

public:
    // Applies a resource that is already on disk.
    virtual void insertOnlineResource(const ResourceInfo& info);

public slots:
    virtual void getSkinColorConfig(KxWebViewJSContext& ctx) = 0;
    virtual void getSkinHintConfig(KxWebViewJSContext& ctx) = 0;
    void openPivraUnifyPayDlg(KxWebViewJSContext& ctx) override = 0;
    virtual void beforeOpenPivraResourceShop();
    virtual void downloadAndApplyOnlineRes(KxWebViewJSContext& ctx);
    virtual void cancelDownload(const QString& taskId);
    virtual void onResDownloadSuccess(const QString& taskId);
    virtual void onResDownloadError(const QString& taskId, DownloadFailInfo info);
    virtual void onUpdateResDownloadProgress(const QString& taskId, int percent);
    // Forwarded to the handler registered as "common.hoverhandler"; nothing happens without one.
    virtual void showHoverPreview(KxWebViewJSContext& ctx);
    virtual void hideHoverPreview(KxWebViewJSContext& ctx);
    virtual void getHoverPreviewStatus(KxWebViewJSContext& ctx);
    virtual void getMatchParams(KxWebViewJSContext& ctx);
    virtual void checkFontsExist(KxWebViewJSContext& ctx) = 0;
    virtual void getFpcCombConfig(KxWebViewJSContext& ctx);
    virtual void onFpcCombConfigNotify(qint64 value, qint64 moduleGroupId);

public:
    // The core-lite library's handler of a resource type; null without that library.
    virtual IKPivraResourceHandler* getResourceHandler(const QString& resType);
    // Sends the queued notifications, oldest first.
    virtual void registDone();
    virtual void beforeApplyLocalRes(const ResourceInfo& info);
    virtual void beforeDownloadAndApplyOnlineRes(const QVariantMap& args);
    virtual void afterDownloadAndApplyOnlineRes(const ResourceInfo& info);
    virtual bool getDownloadResData(const QVariantMap& args, KPivraBatchDownloadParam& param);

protected slots:
    virtual void publishMsg(pivra::FunctionError error, const QString& message);
    void onPublishApplyResult(const ApplyResultInfo& result);

public slots:
    // Account and membership.
    void getUserAccountInfoState(KxWebViewJSContext& ctx);
    void getUserProfessionNew(KxWebViewJSContext& ctx);
    void login(KxWebViewJSContext& ctx) override;
    void logout(KxWebViewJSContext& ctx) override;
    void onUserInfoChange(int reason);
    void onVipInfoChange(const QVariantMap& info) override;

    // HTTP, event streams and encryption.
    void httpGet(KxWebViewJSContext& ctx) override;
    void httpPost(KxWebViewJSContext& ctx) override;
    void httpDelete(KxWebViewJSContext& ctx);
    void ssePost(KxWebViewJSContext& ctx);
    void sseRead(KxWebViewJSContext& ctx);
    void sseClose(KxWebViewJSContext& ctx);
    void rsaAesEncrypt(KxWebViewJSContext& ctx);
    void onHttpAccessDone(KPivraCommonHttpAccess* access);

    // Storage, settings and environment.
    void getCurrentSkinName(KxWebViewJSContext& ctx);
    void notifyWebPageInitialed(KxWebViewJSContext& ctx);
    void webLoadFinish(KxWebViewJSContext& ctx);
    void onScriptReady(KxWebViewJSContext& ctx);
    void notifyWebPerfCollect(KxWebViewJSContext& ctx);
    void showWindow(KxWebViewJSContext& ctx);
    void fileExistWithMD5(KxWebViewJSContext& ctx);
    void checkNetworkOnline(KxWebViewJSContext& ctx);
    void writeLogInfo(KxWebViewJSContext& ctx);
    void openFontLicenseDlg(KxWebViewJSContext& ctx);
    void getScreenResolution(KxWebViewJSContext& ctx);
    void getConfig(KxWebViewJSContext& ctx);
    void getPluginRegeditValue(KxWebViewJSContext& ctx);
    void setPluginRegeditValue(KxWebViewJSContext& ctx);
    void openVeskPluginPage(KxWebViewJSContext& ctx);
    void localStorageBatchDelete(KxWebViewJSContext& ctx);
    void localStorageBatchGet(KxWebViewJSContext& ctx);
    void setPreviewIdVisible(KxWebViewJSContext& ctx);
    void getPreviewIdVisible(KxWebViewJSContext& ctx);
    void isSupportPreviewIdChange(KxWebViewJSContext& ctx);
    void isHitABTest(KxWebViewJSContext& ctx);
    void getDesktopPath(KxWebViewJSContext& ctx);
    void openLocalPath(KxWebViewJSContext& ctx);
    void setCommonProperty(KxWebViewJSContext& ctx);
    void getCommonProperty(KxWebViewJSContext& ctx);
    void getInsufficientSelvoConfig(KxWebViewJSContext& ctx);
    void setDropMenuHeight(KxWebViewJSContext& ctx);
    void getDropMenuInfo(KxWebViewJSContext& ctx);

    // This object's own.
    // Registers the page function that receives pushed notifications and sends the queued ones.
    void registPushUIEventHandler(KxWebViewJSContext& ctx);
    void dispatchMethod(KxWebViewJSContext& ctx);
    void showUserInfoTips(KxWebViewJSContext& ctx);

signals:
    void showView();
    void webPageInitialed();
    void webScriptReady();
    void sig_notifyWebPerfCollect();
    void sig_queryUserAccountInfoState();
    void hideCloseButton();
    // The page asks its window to follow the mouse, or reports where a press may move the window.
    void dragWidget();
    void setDragArea(const QRect& rect);

protected:
    KPivraJsUtilHandler* pivraUtilHandler() const;
    void initUserInfo();

    QNetworkRequest getNetRequest(const QVariantMap& args, QNetworkAccessManager::Operation op);
    // The same for the page URL already made of args.
    QNetworkRequest getNetRequest(const QVariantMap& args, QNetworkAccessManager::Operation op, const QUrl& url);
    void httpAction(QNetworkReply* reply, const QVariantMap& args, const QString& method);
    void handleHttpAccess(KPivraCommonHttpAccess* access);
    void addHttpAccess(KPivraCommonHttpAccess* access);
    void releaseHttpAccess(KPivraCommonHttpAccess* access);
    // Closes every event stream the page opened and has not closed: the page or this object goes.
    void closeEventStreams();

private:
    void forwardToHoverHandler(const char* method, KxWebViewJSContext& ctx);
    // True when a push function is registered by the document shown; one of another document is forgotten.
    bool hasPushHandler();
    void forgetPushHandler();
    // Forgets the document of a download once neither kind of download keeps its task id.
    void forgetTaskDocument(const QString& taskId);

    QString pushUIEventHandler;
    bool pushHandlerRegistered = false;
    QList<QPair<QString, QString>> pendingPushes;
    QPointer<QWidget> m_hostWidget;
    QHash<QString, ResourceInfo> pendingSingleDownloads;
    QVector<KPivraCommonHttpAccess*> httpAccesses;
    QStringList m_eventStreams;
    qint64 lastUserInfoChangeMs = 0;
    QString lastVipSignature;
    QMap<QString, QString> taskCallbacks;
    QList<int> watchedFpcGroups;
    bool m_fontLicenseDialogShown = false;
    // The document whose call started a download, by task id: its events go to that one only.
    QHash<QString, QString> m_taskDocuments;
    // The document that registered the push function: pushes go to it only.
    QString m_pushDocument;
};
