#pragma once

#include "base/kpivraexport.h"

#include <QAbstractButton>

// The bubbles' 16 by 16 (scaled) close button: normal, hover, pressed and disabled pictures from
// the theme. Owned by its parent. GUI thread only.
class PIVRA_EXPORT KPivraPluginLoadCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KPivraPluginLoadCloseButton(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
