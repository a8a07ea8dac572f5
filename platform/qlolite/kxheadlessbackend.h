#pragma once

#include "qlolite/kxwebviewbackend.h"

#include <QList>
#include <QNetworkCookie>
#include <QPointer>

// A backend without a browser engine: keeps the URL it was asked to show and, for a container,
// answers loads as control::headlessLoadResult scripts them, through the event loop as a browser
// does. createBrowser gives it a plain browser widget that paints the URL.
class KxHeadlessBackend : public KxWebViewBackend {
public:
    explicit KxHeadlessBackend(KxWebViewContainer* container = nullptr);
    ~KxHeadlessBackend() override;

    void sendToPage(const KxPageMessage& message) override;
    void loadUrl(const QUrl& url) override;
    QUrl currentUrl() const override;
    QWidget* browserWidget() override;
    // Every load shows a new document.
    QString currentDocument() const override;

    void createBrowser(const KxBrowserSettings& settings) override;
    void setCookie(const QUrl& url, const QNetworkCookie& cookie, std::function<void(bool)> done) override;
    void deleteCookie(const QUrl& url, const QString& name, std::function<void(bool)> done) override;
    QString currentErrorMessage() const override;

    // The cookie store, for the container's tests.
    QList<QNetworkCookie> cookies() const;

private:
    // The document shown so far ends; the next one is counted.
    void startDocument();
    void scheduleLoadReport(bool reportCreation);

    KxWebViewContainer* m_container;
    QPointer<QWidget> m_browser;
    QUrl m_url;
    QString m_errorMessage;
    quint64 m_loadGeneration = 0;
    QList<QNetworkCookie> m_cookies;
    quint64 m_document = 0;
};
