#pragma once

#include "veskara/kveskpluginwidget.h"

// A page of a main window's central area. GUI thread only.
class KVeskPage : public KVeskPluginWidget {
    Q_OBJECT
public:
    explicit KVeskPage(WidgetType type = UnknownWidget, QWidget* parent = nullptr);
    ~KVeskPage() override;
};
