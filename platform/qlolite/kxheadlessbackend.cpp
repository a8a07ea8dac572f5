#include "qlolite/kxheadlessbackend.h"

void KxHeadlessBackend::sendToPage(const KxPageMessage&)
{
}

void KxHeadlessBackend::loadUrl(const QUrl& url)
{
    m_url = url;
}

QUrl KxHeadlessBackend::currentUrl() const
{
    return m_url;
}

QWidget* KxHeadlessBackend::browserWidget()
{
    return nullptr;
}
