#pragma once

#include "jsapi/kpivracommonjsapi.h"

#include <QList>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>

namespace envtest {

// The host widget of a store window: what the drop-menu methods reach.
class DropMenuHost : public QWidget {
    Q_OBJECT
public:
    QList<bool> heights;
    QVariantMap info { { QStringLiteral("height"), 120 } };

public slots:
    void setDropMenuHeight(bool normal) { heights << normal; }
    void getDropMenuInfo(QVariantMap& out) { out = info; }
};

class EnvJsApi : public KPivraCommonJsApi {
    Q_OBJECT
public:
    using KPivraCommonJsApi::KPivraCommonJsApi;
    QWidget* widgetParent() override { return hostWidget(); }
    void initPivraResourceHandler() override { }
    void getSkinColorConfig(KxWebViewJSContext&) override { }
    void getSkinHintConfig(KxWebViewJSContext&) override { }
    void openPivraUnifyPayDlg(KxWebViewJSContext&) override { }
    void checkFontsExist(KxWebViewJSContext&) override { }
};

// Records the URLs the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

} // namespace envtest
