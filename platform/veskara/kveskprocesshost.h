#pragma once

#include "veskara/kveskpluginwidget.h"

#include <QHash>
#include <QList>

#include <memory>

class KVeskServicesCobClient;

// The host's link to its service process: one service client per kind of document page.
// GUI thread only.
class KVeskProcessHost {
public:
    KVeskProcessHost();
    ~KVeskProcessHost();

    // The client for pages of type, or empty when the host has none.
    std::shared_ptr<KVeskServicesCobClient> cobClient(KVeskPluginWidget::WidgetType type);

    void setCobClient(KVeskPluginWidget::WidgetType type, const std::shared_ptr<KVeskServicesCobClient>& client);
    // Every type cobClient was asked for, in order.
    QList<KVeskPluginWidget::WidgetType> cobClientRequests() const;

private:
    QHash<int, std::shared_ptr<KVeskServicesCobClient>> m_clients;
    QList<KVeskPluginWidget::WidgetType> m_requests;
};
