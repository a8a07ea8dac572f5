#pragma once

#include <QPointer>
#include <QWidget>

class KVeskPage;

// The central area of a main window, which shows one current page. GUI thread only.
class KVeskCentralArea : public QWidget {
    Q_OBJECT
public:
    explicit KVeskCentralArea(QWidget* parent = nullptr);
    ~KVeskCentralArea() override;

    // The page shown, or null. The area does not take ownership of it.
    KVeskPage* currentPage() const;
    void setCurrentPage(KVeskPage* page);

private:
    QPointer<KVeskPage> m_currentPage;
};
