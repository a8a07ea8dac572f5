#pragma once

#include <QPointer>
#include <QWidget>

class KVeskCentralArea;
class KVeskTabBar;

// A main window of the host: a tab bar and a central area, both owned by the window.
// GUI thread only.
class KVeskMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit KVeskMainWindow(QWidget* parent = nullptr);
    ~KVeskMainWindow() override;

    // Null once removed.
    KVeskTabBar* tabBar() const;
    KVeskCentralArea* centralArea() const;
    // The kind of header bar the window shows; 0 by default.
    int headerbarType() const;

    void setHeaderbarType(int type);
    // Deletes the tab bar or the central area (a window of the host may have neither).
    void removeTabBar();
    void removeCentralArea();

private:
    QPointer<KVeskTabBar> m_tabBar;
    QPointer<KVeskCentralArea> m_centralArea;
    int m_headerbarType = 0;
};
