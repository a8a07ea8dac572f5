#include "qlolite/kxheadlessbrowserwidget.h"

#include <QMouseEvent>
#include <QPainter>

KxHeadlessBrowserWidget::KxHeadlessBrowserWidget(QWidget* parent)
    : QWidget(parent)
{
}

void KxHeadlessBrowserWidget::setUrl(const QUrl& url)
{
    m_url = url;
    update();
}

QUrl KxHeadlessBrowserWidget::url() const
{
    return m_url;
}

QColor KxHeadlessBrowserWidget::bandColor()
{
    return QColor(0x2e, 0x7d, 0x32);
}

void KxHeadlessBrowserWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect band(0, height() / 3, width(), height() / 3);
    painter.fillRect(band, bandColor());
    painter.setPen(Qt::black);
    painter.drawText(
        rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, m_url.toString());
}

void KxHeadlessBrowserWidget::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    emit browserMouseMove(event->pos());
}

void KxHeadlessBrowserWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit browserLbuttonUp(event->pos());
}
