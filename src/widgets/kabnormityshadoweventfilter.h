#pragma once

#include "base/kpivraexport.h"
#include "widgets/kshadowarrowtype.h"

#include <QMargins>
#include <QObject>
#include <QPainterPath>

class QRect;
class QWidget;

// Paints a hint bubble's shape on the widget it watches before the widget paints itself: a rounded
// body with an arrow, an optional thin border and a soft shadow that fills the layer-wide margin
// around the body. The watched widget should be translucent. The arrow's middle is read at each
// paint from the widget's dynamic property "ArrowLeft" (in widget coordinates, 0 when missing).
// Owned by its QObject parent; install it with installEventFilter. GUI thread only.
class PIVRA_EXPORT KAbnormityShadowEventFilter : public QObject {
    Q_OBJECT
public:
    KAbnormityShadowEventFilter(
        QWidget* parent, KShadowArrowType arrowType, int layer, int radius, int arrowOffset, bool drawBorder);

    KShadowArrowType arrowType() const;
    int getArrowWidth() const;
    void setArrowOffet(int offset);
    void setArrowType(KShadowArrowType type);
    void setLayer(int layer);
    void setRadius(int radius);
    QMargins calcMargins() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The body's outline grown by grow pixels on every side.
    QPainterPath _paintPath(const QRect& body, int grow);

private:
    void paintShape(QWidget* widget);

    int m_radius;
    int m_layer;
    int m_arrowHeight;
    int m_arrowWidth;
    int m_arrowPosition = 0;
    int m_arrowOffset;
    bool m_drawBorder;
    KShadowArrowType m_arrowType;
};
