/*
 * Stores the widget type given at construction, which setWidgetType() can replace later without
 * emitting a signal.
 */
#include "veskara/kveskpluginwidget.h"

KVeskPluginWidget::KVeskPluginWidget(WidgetType type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
{
}

KVeskPluginWidget::~KVeskPluginWidget() = default;

KVeskPluginWidget::WidgetType KVeskPluginWidget::widgetType() const
{
    return m_type;
}

void KVeskPluginWidget::setWidgetType(WidgetType type)
{
    m_type = type;
}
