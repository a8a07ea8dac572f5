#pragma once

#include <QWidget>

// Base of the waiting widgets that draw a skeleton of the page in the current skin's colours.
class KLiteSkeletonWaitingWidgetBase : public QWidget {
    Q_OBJECT
public:
    explicit KLiteSkeletonWaitingWidgetBase(QWidget* parent = nullptr);

    // Takes the colours of the current skin again and repaints.
    virtual void refreshSkin();
    // How often refreshSkin ran.
    int skinRefreshCount() const;

    static QColor backgroundColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_skinRefreshCount = 0;
};
