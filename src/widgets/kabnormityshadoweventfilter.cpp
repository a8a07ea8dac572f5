#include "widgets/kabnormityshadoweventfilter.h"

#include "qlolite/kdrawhelper.h"
#include "qlolite/klitestyle.h"

#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

QColor backgroundColour()
{
    return KDrawHelper::getColorFromTheme(
        QStringLiteral("CommonPalette"), QStringLiteral("dlg-background-01"), QColor(0xff, 0xff, 0xff), true);
}

bool isDarkSkin()
{
    return KDrawHelper::getHintFromTheme(QStringLiteral("PivraBaseConfig"), QStringLiteral("is-dark-skin"), 0) == 1;
}

} // namespace

KAbnormityShadowEventFilter::KAbnormityShadowEventFilter(
    QWidget* parent, KShadowArrowType arrowType, int layer, int radius, int arrowOffset, bool drawBorder)
    : QObject(parent)
    , m_radius(radius)
    , m_layer(layer)
    , m_arrowHeight(dpiInt(6))
    , m_arrowWidth(dpiInt(14))
    , m_arrowOffset(arrowOffset)
    , m_drawBorder(drawBorder)
    , m_arrowType(arrowType)
{
}

KShadowArrowType KAbnormityShadowEventFilter::arrowType() const
{
    return m_arrowType;
}

int KAbnormityShadowEventFilter::getArrowWidth() const
{
    return m_arrowWidth;
}

void KAbnormityShadowEventFilter::setArrowOffet(int offset)
{
    m_arrowOffset = offset;
}

void KAbnormityShadowEventFilter::setArrowType(KShadowArrowType type)
{
    m_arrowType = type;
}

void KAbnormityShadowEventFilter::setLayer(int layer)
{
    m_layer = layer;
}

void KAbnormityShadowEventFilter::setRadius(int radius)
{
    m_radius = radius;
}

QMargins KAbnormityShadowEventFilter::calcMargins() const
{
    return QMargins(m_layer, m_layer, m_layer, m_layer);
}

bool KAbnormityShadowEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched && watched->isWidgetType())
        paintShape(static_cast<QWidget*>(watched));
    return false;
}

void KAbnormityShadowEventFilter::paintShape(QWidget* widget)
{
    QPainter painter(widget);
    painter.setClipRect(widget->rect());
    painter.setRenderHint(QPainter::Antialiasing, true);

    m_arrowPosition = widget->property("ArrowLeft").toInt() - m_layer;

    // The arrow position counts from the start of its edge, so the far bound is the edge's length
    // less the radius; an absolute bound would let the tip run past the corner.
    QRect body;
    switch (m_arrowType) {
    case KShadowArrowTop:
        body = widget->rect().adjusted(m_layer, m_layer - m_arrowHeight, -m_layer, -m_layer);
        m_arrowPosition = std::min(std::max(m_arrowPosition, m_radius), body.right() - body.left() - m_radius);
        break;
    case KShadowArrowLeft:
        body = widget->rect().adjusted(m_layer, m_layer, -m_layer, -m_layer);
        m_arrowPosition = std::min(std::max(m_arrowPosition, m_radius), body.bottom() - body.top() - m_radius);
        break;
    }

    const QColor background = backgroundColour();
    painter.fillPath(_paintPath(body, 0), background);

    const bool dark = isDarkSkin();
    painter.setBrush(Qt::NoBrush);
    if (m_drawBorder) {
        QColor border = dark ? QColor(0xff, 0xff, 0xff, 77) : QColor(0x26, 0x2e, 0x3e, 38);
        painter.setPen(border);
        painter.drawPath(_paintPath(body, 1));
    }

    const QEasingCurve curve(QEasingCurve::OutCirc);
    for (int i = 1; i < m_layer; ++i) {
        QPainterPath ring = _paintPath(body, i);
        ring.setFillRule(Qt::WindingFill);
        const int alpha = static_cast<int>((1.0 - curve.valueForProgress(double(i) / m_layer)) * 30);
        painter.setPen(QColor(0, 0, 0, alpha));
        painter.drawPath(ring);
    }

    if (m_arrowType == KShadowArrowLeft) {
        // The base lies on the body's left edge so that no gap opens when the layer is not twice
        // the arrow height (fractional DPI factors).
        const int half = m_arrowWidth / 2;
        const int y0 = body.y() + m_arrowPosition - half;
        const int base = body.left();
        QPolygon triangle;
        triangle << QPoint(base, y0) << QPoint(base - m_arrowHeight, y0 + half) << QPoint(base, y0 + 2 * half);
        QPainterPath arrow;
        arrow.addPolygon(triangle);
        arrow.closeSubpath();
        painter.fillPath(arrow, background);
        if (dark) {
            painter.setPen(QColor(0xff, 0xff, 0xff, 60));
            painter.drawPath(_paintPath(body, 1).united(arrow));
        }
    }
}

QPainterPath KAbnormityShadowEventFilter::_paintPath(const QRect& body, int grow)
{
    const int r = m_radius + grow;
    const QRect R = body.adjusted(-grow, -grow, grow, grow);
    if (m_arrowType == KShadowArrowLeft)
        return KDrawHelper::getBoundPath2(R, r);

    const int h = m_arrowHeight;
    const int d = 2 * r;
    QPainterPath path;
    path.moveTo(R.left() + r, R.top() + h);
    path.arcTo(QRectF(R.left(), R.top() + h, d, d), 90, 90);
    path.lineTo(R.left(), R.bottom() - r);
    path.arcTo(QRectF(R.left(), R.bottom() - d, d, d), 180, 90);
    path.lineTo(R.right() - r, R.bottom());
    path.arcTo(QRectF(R.right() - d, R.bottom() - d, d, d), 270, 90);
    path.lineTo(R.right(), R.top() + h + r);
    path.arcTo(QRectF(R.right() - d, R.top() + h, d, d), 0, 90);

    const int tip = body.left() + m_arrowPosition + m_arrowOffset;
    path.lineTo(std::min(body.right() - m_radius, tip + m_arrowWidth / 2), R.top() + h);
    path.lineTo(tip, R.top());
    path.lineTo(std::max(tip - m_arrowWidth / 2, body.left() + m_radius), R.top() + h);
    path.lineTo(R.left() + r, R.top() + h);
    return path;
}
