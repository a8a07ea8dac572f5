#pragma once

#include "qlolite/kxpagemessage.h"

#include <QString>
#include <QUrl>

class KxWebViewContainer;
class QWidget;

// What shows the page behind a container: a headless recorder in unit tests, a browser engine elsewhere.
class KxWebViewBackend
{
public:
    virtual ~KxWebViewBackend() = default;

    virtual void sendToPage(const KxPageMessage& message) = 0;
    virtual void loadUrl(const QUrl& url) = 0;
    virtual QUrl currentUrl() const = 0;
    // The widget that shows the page, or null when nothing is shown.
    virtual QWidget* browserWidget() = 0;
};
