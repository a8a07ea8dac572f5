#include "veskara/kveskpage.h"

KVeskPage::KVeskPage(WidgetType type, QWidget* parent)
    : KVeskPluginWidget(type, parent)
{
}

KVeskPage::~KVeskPage() = default;
