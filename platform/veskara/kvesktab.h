#pragma once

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

private:
    QPointer<KVeskSubPage> m_subPage;
};
