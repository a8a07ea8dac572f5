#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class KVeskSubPage;

// The sub-pages of one page, one of them current. It does not own them. GUI thread only.
class KVeskSubPages : public QObject {
    Q_OBJECT
public:
    explicit KVeskSubPages(QObject* parent = nullptr);
    ~KVeskSubPages() override;

    // Sub-pages still alive, in the order added.
    QList<KVeskSubPage*> subPages() const;
    void addSubPage(KVeskSubPage* subPage);

    // The current sub-page, or null.
    virtual KVeskSubPage* currentSubPage() const;
    void setCurrentSubPage(KVeskSubPage* subPage);

private:
    QList<QPointer<KVeskSubPage>> m_subPages;
    QPointer<KVeskSubPage> m_current;
};
