#pragma once

#include "qlolite/kxwebviewbackend.h"

// A backend without a browser: loads nothing, keeps the URL it was asked to show.
class KxHeadlessBackend : public KxWebViewBackend
{
public:
    void sendToPage(const KxPageMessage& message) override;
    void loadUrl(const QUrl& url) override;
    QUrl currentUrl() const override;
    QWidget* browserWidget() override;

private:
    QUrl m_url;
};
