/*
 * Prepares a bubble widget in separate steps: window flags and attributes, an empty content
 * layout, an event filter for the shape, the close button's position and the text colour. Nothing
 * is stored here, as each step acts only on the widgets passed in. The margin and the shadow width
 * are used as given, without scaling.
 */
#include "widgets/litebubblesupport.h"

#include "qlolite/kdrawhelper.h"
#include "qlolite/klitestyle.h"
#include "widgets/kabnormityshadoweventfilter.h"

#include <QHBoxLayout>
#include <QVariant>
#include <QWidget>

namespace litebubble {

void setupWindow(QWidget* bubble, QWidget* anchor)
{
    bubble->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bubble->setAutoFillBackground(false);
    bubble->setAttribute(Qt::WA_TranslucentBackground);
    // Keeps the native handle requested next from making the bubble's ancestors native too.
    bubble->setAttribute(Qt::WA_DontCreateNativeAncestors);
    bubble->setAttribute(Qt::WA_NativeWindow);
    // close() deletes the bubble, so a pointer kept past it dangles.
    bubble->setAttribute(Qt::WA_DeleteOnClose);
    bubble->setMouseTracking(true);
    if (anchor)
        anchor->installEventFilter(bubble);
}

void setupLayout(QWidget* bubble)
{
    bubble->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(bubble);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setAlignment(Qt::AlignCenter);
}

void installShape(QWidget* bubble, KShadowArrowType arrowType, int shadowWidth)
{
    if (arrowType == KShadowArrowTop)
        bubble->setProperty("ArrowLeft", KLiteStyle::dpiScaled(32));
    auto* filter = new KAbnormityShadowEventFilter(bubble, arrowType, shadowWidth, 4, 0, false);
    bubble->installEventFilter(filter);
}

void placeCloseButton(QWidget* bubble, QWidget* button, int margin)
{
    // If dpiScaled(8) yields 8 and margin is 5, a button 16 wide in a bubble 300 wide lands at x
    // 271, y 13. The position uses the current width, so a resize needs another call.
    const int inset = static_cast<int>(KLiteStyle::dpiScaled(8) + margin);
    button->move(bubble->width() - button->sizeHint().width() - inset, inset);
}

void applyTextColour(QWidget* label)
{
    // Only the value 1 selects the dark palette.
    const bool dark
        = KDrawHelper::getHintFromTheme(QStringLiteral("PivraBaseConfig"), QStringLiteral("is-dark-skin"), 0) == 1;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, dark ? QColor(255, 255, 255, 153) : QColor(68, 78, 99));
    label->setPalette(palette);
}

int dpiInt(int value)
{
    return static_cast<int>(KLiteStyle::dpiScaled(value));
}

} // namespace litebubble
