#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class KVeskSubPage;
class KVeskTab;

// The tab bar of a main window; it owns its tabs. GUI thread only.
class KVeskTabBar : public QWidget {
    Q_OBJECT
public:
    explicit KVeskTabBar(QWidget* parent = nullptr);
    ~KVeskTabBar() override;

    // Adds a tab (owned by the tab bar) showing subPage, which may be null.
    KVeskTab* addTab(KVeskSubPage* subPage);
    QList<KVeskTab*> tabs() const;

    // The current tab, or null.
    virtual KVeskTab* currentTab() const;
    // The tab the bar offers when the current one is not a document tab, or null.
    virtual KVeskTab* fallbackTab() const;

    void setCurrentTab(KVeskTab* tab);
    void setFallbackTab(KVeskTab* tab);

private:
    QList<QPointer<KVeskTab>> m_tabs;
    QPointer<KVeskTab> m_current;
    QPointer<KVeskTab> m_fallback;
};
