#pragma once

#include "veskara/kveskpluginwidget.h"

#include <QPointer>

class KVeskTab;

// A sub-page shown in a tab of a main window's tab bar. GUI thread only.
class KVeskSubPage : public KVeskPluginWidget {
    Q_OBJECT
public:
    explicit KVeskSubPage(WidgetType type = UnknownWidget, QWidget* parent = nullptr);
    ~KVeskSubPage() override;

    // The tab that shows this sub-page, or null.
    KVeskTab* getTab() const;

private:
    friend class KVeskTab;
    QPointer<KVeskTab> m_tab;
};
