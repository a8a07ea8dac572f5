#pragma once

#include "veskara/kveskpluginwidget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class KVeskPage;

// The central area of a main window, which shows one current page. GUI thread only.
class KVeskCentralArea : public QWidget {
    Q_OBJECT
public:
    // The arguments of one addPage() call and the page it made (null when refused or gone).
    struct AddedPage {
        KVeskPluginWidget::WidgetType type = KVeskPluginWidget::UnknownWidget;
        QString pageText;
        QVariantMap map;
        QPointer<KVeskPage> page;
    };

    explicit KVeskCentralArea(QWidget* parent = nullptr);
    ~KVeskCentralArea() override;

    // The page shown, or null. The area does not take ownership of it.
    KVeskPage* currentPage() const;
    void setCurrentPage(KVeskPage* page);
    // The page of type: the first of the area's child pages of that type in the order they were
    // made, else the current page when it is of that type; null when none.
    KVeskPage* pageByType(KVeskPluginWidget::WidgetType type) const;

    // Adds a page of type (owned by the area) with one sub-page, which becomes its current one and
    // gets a tab at the end of the main window's tab bar when the area belongs to a main window.
    // Null when the area refuses pages. It does not make the page current.
    KVeskPage* addPage(KVeskPluginWidget::WidgetType type, const QString& pageText, const QVariantMap& map);
    QList<AddedPage> addedPages() const;
    void setRefusesPages(bool refuses);

private:
    QPointer<KVeskPage> m_currentPage;
    QList<AddedPage> m_addedPages;
    bool m_refusesPages = false;
};
