#include "qlolite/klitestyle.h"

#include "control/themecontrol.h"

namespace {

int scaledInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

} // namespace

qreal KLiteStyle::dpi()
{
    return control::dpiFactor();
}

qreal KLiteStyle::dpiScaled(qreal value)
{
    return value * dpi();
}

QSize KLiteStyle::dpiScaledSize(int width, int height)
{
    return QSize(scaledInt(width), scaledInt(height));
}

QSize KLiteStyle::dpiScaledSize(const QSize& size)
{
    return dpiScaledSize(size.width(), size.height());
}

QRect KLiteStyle::dpiScaledRect(const QRect& rect)
{
    return QRect(scaledInt(rect.x()), scaledInt(rect.y()), scaledInt(rect.width()), scaledInt(rect.height()));
}

QMargins KLiteStyle::dpiScaledMargins(int margin)
{
    return dpiScaledMargins(margin, margin, margin, margin);
}

QMargins KLiteStyle::dpiScaledMargins(int left, int top, int right, int bottom)
{
    return QMargins(scaledInt(left), scaledInt(top), scaledInt(right), scaledInt(bottom));
}

QMargins KLiteStyle::dpiScaledMargins(const QMargins& margins)
{
    return dpiScaledMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
}
