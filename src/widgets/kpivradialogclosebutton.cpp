#include "widgets/kpivradialogclosebutton.h"

#include "qlolite/kdrawhelper.h"
#include "qlolite/klitestyle.h"

#include <QPainter>
#include <QStyleOption>

KPivraDialogCloseButton::KPivraDialogCloseButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(KDrawHelper::loadIcon(
        QStringLiteral("dialogbox_close_m_16;dialogbox_close_m_16_hover;dialogbox_close_m_16_click")));
}

QSize KPivraDialogCloseButton::sizeHint() const
{
    const int side = static_cast<int>(KLiteStyle::dpiScaled(16));
    return QSize(side, side);
}

void KPivraDialogCloseButton::enterEvent(QEvent* event)
{
    QAbstractButton::enterEvent(event);
    update();
}

void KPivraDialogCloseButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    update();
}

void KPivraDialogCloseButton::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    // initFrom knows nothing of a held button; without this the pressed icon would never show.
    if (isDown())
        option.state |= QStyle::State_Sunken;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 1));
    KDrawHelper::drawIcon(&painter, rect(), icon(), &option, true, QString());
}
