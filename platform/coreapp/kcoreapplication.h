#pragma once

#include <QApplication>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

class KDomainMgr;
class KUserInfoNotifier;
class QWidget;

// The suite's application object.
class KCoreApplication : public QApplication {
    Q_OBJECT
public:
    KCoreApplication(int& argc, char** argv);
    ~KCoreApplication() override;

    // The application object when it is a KCoreApplication, else null.
    static KCoreApplication* instance();

    KDomainMgr* getDomainMgr() const;
    KUserInfoNotifier* userInfoNotifier() const;
    QWidget* dialogParentWidget() const;
    // The host rectangle a shadow border follows; invalid when there is none.
    QRect adjustedHostRect(const QRect& hostRect, QWidget* host, int& bias) const;

    // Seams for tests and the demo host.
    void setDomainMgrAvailable(bool available);
    void setUserInfoNotifierAvailable(bool available);
    void setDialogParentWidget(QWidget* widget);
    void setAdjustedHostRectFunction(std::function<QRect(const QRect&, QWidget*, int&)> function);

private:
    std::unique_ptr<KDomainMgr> m_domainMgr;
    KUserInfoNotifier* m_notifier = nullptr;
    bool m_domainMgrAvailable = true;
    bool m_notifierAvailable = true;
    QPointer<QWidget> m_dialogParent;
    std::function<QRect(const QRect&, QWidget*, int&)> m_adjustedHostRect;
};
