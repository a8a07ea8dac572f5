#pragma once

#include <QWidget>

// Base of the host's page widgets; each one is of a widget type. GUI thread only.
class KVeskPluginWidget : public QWidget {
    Q_OBJECT
public:
    enum WidgetType {
        InvalidWidget = -1,
        UnknownWidget = 0,
        StartPage = 1,
        AppPage = 2,
        WriterDocument = 3,
        CalvoDocument = 4,
        SlidraDocument = 5,
        PluginPage = 6,
    };
    Q_ENUM(WidgetType)

    explicit KVeskPluginWidget(WidgetType type = UnknownWidget, QWidget* parent = nullptr);
    ~KVeskPluginWidget() override;

    virtual WidgetType widgetType() const;
    void setWidgetType(WidgetType type);

private:
    WidgetType m_type;
};
