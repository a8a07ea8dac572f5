#pragma once

#include <QList>
#include <QPair>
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

    // The tab showing subPage, or null.
    virtual KVeskTab* tabOfSubPage(KVeskSubPage* subPage) const;
    // The position of tab in tabs(), or -1.
    virtual int indexOfTab(KVeskTab* tab) const;
    // Moves the tab at from so that it ends at index to (both positions in tabs()); out-of-range
    // positions move nothing. Every call is recorded as (from, to).
    virtual void moveTab(int from, int to);
    QList<QPair<int, int>> tabMoves() const;

private:
    QList<QPointer<KVeskTab>> m_tabs;
    QPointer<KVeskTab> m_current;
    QPointer<KVeskTab> m_fallback;
    QList<QPair<int, int>> m_moves;
};
