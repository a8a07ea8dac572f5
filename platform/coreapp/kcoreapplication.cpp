#include "coreapp/kcoreapplication.h"

#include "coreapp/kdomainmgr.h"
#include "coreapp/kuserinfonotifier.h"

#include <QWidget>

KCoreApplication::KCoreApplication(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_domainMgr(new KDomainMgr)
    , m_notifier(new KUserInfoNotifier(this))
{
}

KCoreApplication::~KCoreApplication() = default;

KCoreApplication* KCoreApplication::instance()
{
    return qobject_cast<KCoreApplication*>(QCoreApplication::instance());
}

KDomainMgr* KCoreApplication::getDomainMgr() const
{
    return m_domainMgrAvailable ? m_domainMgr.get() : nullptr;
}

KUserInfoNotifier* KCoreApplication::userInfoNotifier() const
{
    return m_notifierAvailable ? m_notifier : nullptr;
}

QWidget* KCoreApplication::dialogParentWidget() const
{
    return m_dialogParent.data();
}

QRect KCoreApplication::adjustedHostRect(const QRect& hostRect, QWidget* host, int& bias) const
{
    bias = 0;
    if (m_adjustedHostRect)
        return m_adjustedHostRect(hostRect, host, bias);
    return hostRect;
}

void KCoreApplication::setDomainMgrAvailable(bool available)
{
    m_domainMgrAvailable = available;
}

void KCoreApplication::setUserInfoNotifierAvailable(bool available)
{
    m_notifierAvailable = available;
}

void KCoreApplication::setDialogParentWidget(QWidget* widget)
{
    m_dialogParent = widget;
}

void KCoreApplication::setAdjustedHostRectFunction(std::function<QRect(const QRect&, QWidget*, int&)> function)
{
    m_adjustedHostRect = std::move(function);
}
