#include "qlolite/kliteshadowborder.h"

#include "qlolite/kdrawhelper.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

QRect globalRectOf(const QWidget* widget)
{
    if (widget->isWindow())
        return widget->geometry();
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

} // namespace

KLiteShadowBorder::KLiteShadowBorder(
    QWidget* parent, QWidget* host, bool stayOnTop, int thickness, const QString& styleName)
    : QWidget(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
            | (stayOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags()))
    , m_host(host)
    , m_thickness(qMax(0, thickness))
    , m_styleName(styleName)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (host)
        host->installEventFilter(this);
}

KLiteShadowBorder::~KLiteShadowBorder()
{
    if (m_host)
        m_host->removeEventFilter(this);
}

QWidget* KLiteShadowBorder::host() const
{
    return m_host.data();
}

int KLiteShadowBorder::borderThickness() const
{
    return m_thickness;
}

QString KLiteShadowBorder::styleName() const
{
    return m_styleName;
}

void KLiteShadowBorder::setBorderRadius(int radius)
{
    m_radius = qMax(0, radius);
    update();
}

int KLiteShadowBorder::borderRadius() const
{
    return m_radius;
}

void KLiteShadowBorder::setBiasFlag(int bias)
{
    m_bias = bias;
}

int KLiteShadowBorder::biasFlag() const
{
    return m_bias;
}

void KLiteShadowBorder::updateGeometryFromHost()
{
    if (!m_host)
        return;
    const QRect target = rectFromHost(globalRectOf(m_host));
    if (target.isValid())
        setGeometry(target);
}

QColor KLiteShadowBorder::shadowColor()
{
    return QColor(0, 0, 0, 56);
}

bool KLiteShadowBorder::isNeedHide() const
{
    if (!m_host || !m_host->isVisible())
        return true;
    const Qt::WindowStates states = m_host->window()->windowState();
    return states & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

bool KLiteShadowBorder::isStackUnderHost() const
{
    return false;
}

bool KLiteShadowBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host.data()) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (isVisible())
                updateGeometryFromHost();
            break;
        case QEvent::Show:
            updateGeometryFromHost();
            show();
            // Subclasses may place a shown border differently.
            updateGeometryFromHost();
            // Qt's offscreen platform keeps no stacking order.
            if (isStackUnderHost() && QGuiApplication::platformName() != QLatin1String("offscreen"))
                m_host->raise();
            break;
        case QEvent::Hide:
            hide();
            break;
        case QEvent::WindowStateChange:
            updateGeometryFromHost();
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool KLiteShadowBorder::nativeEvent(const QByteArray& eventType, void* message, long* result)
{
    return QWidget::nativeEvent(eventType, message, result);
}

void KLiteShadowBorder::paintEvent(QPaintEvent*)
{
    if (m_thickness <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRect inner = rect().marginsRemoved(QMargins(m_thickness, m_thickness, m_thickness, m_thickness));
    const QColor base = shadowColor();
    // One ring per pixel, each fainter than the one inside it; the host's area stays clear.
    for (int i = 0; i < m_thickness; ++i) {
        const qreal fade = 1.0 - qreal(i) / m_thickness;
        QColor colour = base;
        colour.setAlpha(qMax(1, int(std::lround(base.alpha() * fade * fade))));
        QPainterPath ring = KDrawHelper::getBoundPath2(inner.adjusted(-i - 1, -i - 1, i + 1, i + 1), m_radius + i + 1);
        ring = ring.subtracted(KDrawHelper::getBoundPath2(inner.adjusted(-i, -i, i, i), m_radius + i));
        painter.setBrush(colour);
        painter.drawPath(ring);
    }
}

void KLiteShadowBorder::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

QRect KLiteShadowBorder::rectFromHost(const QRect& hostRect)
{
    return hostRect.marginsAdded(QMargins(m_thickness, m_thickness, m_thickness, m_thickness));
}
