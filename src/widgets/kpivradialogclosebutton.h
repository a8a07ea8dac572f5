#pragma once

#include "base/kpivraexport.h"

#include <QAbstractButton>

// The 16 by 16 (scaled) close button of web dialogs: the theme's close icon in its normal, hover
// and pressed forms over a nearly transparent square that still takes the mouse. Owned by its
// parent. GUI thread only.
class PIVRA_EXPORT KPivraDialogCloseButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit KPivraDialogCloseButton(QWidget* parent);

    QSize sizeHint() const override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
