#include "qlolite/kliteskeletonwaitingwidgetbase.h"

#include <QPainter>

KLiteSkeletonWaitingWidgetBase::KLiteSkeletonWaitingWidgetBase(QWidget* parent)
    : QWidget(parent)
{
}

void KLiteSkeletonWaitingWidgetBase::refreshSkin()
{
    ++m_skinRefreshCount;
    update();
}

int KLiteSkeletonWaitingWidgetBase::skinRefreshCount() const
{
    return m_skinRefreshCount;
}

QColor KLiteSkeletonWaitingWidgetBase::backgroundColor()
{
    return QColor(0xe0, 0xe0, 0xe0);
}

void KLiteSkeletonWaitingWidgetBase::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
    // Grey bars where the page's header and first rows will be.
    const QColor bar(0xc8, 0xc8, 0xc8);
    painter.fillRect(QRect(16, 16, width() / 2, 12), bar);
    for (int i = 0; i < 3; ++i)
        painter.fillRect(QRect(16, 44 + i * 24, width() - 32, 10), bar);
}
