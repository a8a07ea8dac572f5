#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Sizes of the suite's widgets at the screen's DPI factor. Integer results are truncated, as the
// callers truncate dpiScaled. Reentrant.
class KLiteStyle {
public:
    KLiteStyle() = delete;

    // The DPI factor (1.0 at 96 dpi).
    static qreal dpi();
    static qreal dpiScaled(qreal value);
    static QSize dpiScaledSize(int width, int height);
    static QSize dpiScaledSize(const QSize& size);
    static QRect dpiScaledRect(const QRect& rect);
    static QMargins dpiScaledMargins(int margin);
    static QMargins dpiScaledMargins(int left, int top, int right, int bottom);
    static QMargins dpiScaledMargins(const QMargins& margins);
};
