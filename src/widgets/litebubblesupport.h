#pragma once

#include "widgets/kshadowarrowtype.h"

class QWidget;

// Steps both kinds of lite bubble share.
namespace litebubble {

// Window flags and attributes of a bubble; the bubble watches its anchor when there is one.
void setupWindow(QWidget* bubble, QWidget* anchor);
// The layout that holds the content, before the content exists.
void setupLayout(QWidget* bubble);
// The arrow's place and the painter of shape, arrow and shadow.
void installShape(QWidget* bubble, KShadowArrowType arrowType, int shadowWidth);
// Moves the close button into the top right corner, inset by dpi 8 plus margin.
void placeCloseButton(QWidget* bubble, QWidget* button, int margin);
// The WindowText colour of a bubble's main text for the current skin.
void applyTextColour(QWidget* label);
// (int)dpiScaled(value).
int dpiInt(int value);

} // namespace litebubble
