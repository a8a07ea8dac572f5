#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class KVeskSubPage;

// One tab of a tab bar. It does not own its sub-page. GUI thread only.
class KVeskTab : public QObject {
    Q_OBJECT
public:
    explicit KVeskTab(QObject* parent = nullptr);
    ~KVeskTab() override;

    // The sub-page this tab shows, or null.
    KVeskSubPage* subPage() const;
    void setSubPage(KVeskSubPage* subPage);

    // Whether the tab may take its sub-window back; false by default.
    bool allowReAttachSubwindow() const;
    void setAllowReAttachSubwindow(bool allow);
    // Takes a sub-page's window back into the tab (null: the tab's own). This stand-in records each call.
    void reAttachSubPage(KVeskSubPage* subPage);
    QList<KVeskSubPage*> reAttachCalls() const;

private:
    QPointer<KVeskSubPage> m_subPage;
    bool m_allowReAttach = false;
    QList<KVeskSubPage*> m_reAttachCalls;
};
