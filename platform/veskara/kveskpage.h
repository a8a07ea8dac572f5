#pragma once

#include "veskara/kveskpluginwidget.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class KVeskSubPage;
class KVeskSubPages;

// A page of a main window's central area, with its sub-pages (owned by the page). GUI thread only.
class KVeskPage : public KVeskPluginWidget {
    Q_OBJECT
public:
    // The arguments of one start() call.
    struct StartCall {
        QString text;
        QStringList list;
        int mode = 0;
        int flag = 0;
        QVariantMap map;
    };

    explicit KVeskPage(WidgetType type = UnknownWidget, QWidget* parent = nullptr);
    ~KVeskPage() override;

    KVeskSubPages* subPages() const;
    // The sub-page the page was made with (its first one still alive), or null.
    KVeskSubPage* initialSubPage() const;

    // Starts the page's content; the host gives the arguments their meaning. This stand-in records
    // each call.
    virtual void start(const QString& text, const QStringList& list, int mode, int flag, const QVariantMap& map);
    QList<StartCall> startCalls() const;

private:
    KVeskSubPages* m_subPages;
    QList<StartCall> m_startCalls;
};
