/*
 * Hands out service clients by widget type and logs each lookup.
 */
#include "veskara/kveskprocesshost.h"

#include "veskara/kveskservicescobclient.h"

KVeskProcessHost::KVeskProcessHost() = default;

KVeskProcessHost::~KVeskProcessHost() = default;

std::shared_ptr<KVeskServicesCobClient> KVeskProcessHost::cobClient(KVeskPluginWidget::WidgetType type)
{
    // Logged before the lookup, so types without a client are recorded too; value() inserts
    // nothing for them.
    m_requests.append(type);
    return m_clients.value(type);
}

void KVeskProcessHost::setCobClient(
    KVeskPluginWidget::WidgetType type, const std::shared_ptr<KVeskServicesCobClient>& client)
{
    m_clients.insert(type, client);
}

QList<KVeskPluginWidget::WidgetType> KVeskProcessHost::cobClientRequests() const
{
    return m_requests;
}
