#pragma once

#include "qlolite/kxcommonjsapi.h"

#include <QList>
#include <QObject>
#include <QUrl>

namespace pivratest {

// The web/JS core library's API base made concrete, to carry handlers under test.
class PlainJsApi : public qlolite::KxCommonJsApi {
    Q_OBJECT
public:
    using qlolite::KxCommonJsApi::KxCommonJsApi;
    QWidget* widgetParent() override { return nullptr; }
};

// Captures what the desktop services are asked to open (install it with
// QDesktopServices::setUrlHandler(scheme, &catcher, "open")).
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

} // namespace pivratest
