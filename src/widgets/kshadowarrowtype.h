#pragma once

// Where a hint bubble's arrow sits.
enum KShadowArrowType {
    KShadowArrowTop = 0, // on the top edge, pointing up
    KShadowArrowLeft = 1, // on the left edge, pointing left
};
