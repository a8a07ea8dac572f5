/*
 * Logs app-center messages and announces each by signal.
 */
#include "veskara/kveskvympage.h"

KVeskVymPage::KVeskVymPage(WidgetType type, QWidget* parent)
    : KVeskPage(type, parent)
{
}

KVeskVymPage::~KVeskVymPage() = default;

void KVeskVymPage::notifyAppcenterMsg(const QMap<QString, QString>& message)
{
    // Stored first, so a directly connected slot already finds it in appcenterMessages().
    m_appcenterMessages.append(message);
    emit appcenterMsgReceived(message);
}

QList<QMap<QString, QString>> KVeskVymPage::appcenterMessages() const
{
    return m_appcenterMessages;
}
