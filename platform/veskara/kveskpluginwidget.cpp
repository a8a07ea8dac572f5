#include "veskara/kveskpluginwidget.h"

#include <QHash>

KVeskPluginWidget::KVeskPluginWidget(WidgetType type, QWidget* parent)
    : QWidget(parent)
    , m_type(type)
{
}

KVeskPluginWidget::~KVeskPluginWidget() = default;

KVeskPluginWidget::WidgetType KVeskPluginWidget::convertWidgetType(const QString& type)
{
    static const QHash<QString, WidgetType> types {
        { QStringLiteral("startpage"), StartPage },
        { QStringLiteral("apppage"), AppPage },
        { QStringLiteral("writer"), WriterDocument },
        { QStringLiteral("calvo"), CalvoDocument },
        { QStringLiteral("slidra"), SlidraDocument },
        { QStringLiteral("pluginpage"), PluginPage },
    };
    return types.value(type, InvalidWidget);
}

KVeskPluginWidget::WidgetType KVeskPluginWidget::widgetType() const
{
    return m_type;
}

void KVeskPluginWidget::setWidgetType(WidgetType type)
{
    m_type = type;
}
