/*
 * Places the action menu from an estimated height, first trying above the press, then below, and
 * finally clamping both axes into the window.
 */
#include "core/message_text/message_menu_placement.h"

#include <algorithm>

namespace {
constexpr double kMargin = 12;
constexpr double kGap = 14;

// Clamps into [low, high]; an empty range gives the lower bound.
double clampLowWins(double v, double low, double high) {
    return std::max(low, std::min(v, high));
}
}  // namespace

double messageMenuEstimatedHeight(bool reactionBar, bool timestamps, int actions) {
    return (reactionBar ? 64 : 0) + 16 + (timestamps ? 116 : 0) + 52.0 * std::max(0, actions);
}

MessageMenuPlacement placeMessageActionMenu(QPointF anchor, QSizeF window, QMarginsF safe,
                                            bool reactionBar, bool timestamps, int actions) {
    MessageMenuPlacement p;
    p.estimatedHeight = messageMenuEstimatedHeight(reactionBar, timestamps, actions);
    const double h = p.estimatedHeight;
    double top = anchor.y() - h - kGap;
    // With a height of 456, no insets and a press at y 400, above gives -70, so below is tried at
    // 414. In a window 800 high the clamp then pulls it up to 800 - 456 - 12 = 332.
    if (top < safe.top() + kMargin) top = anchor.y() + kGap;
    p.top = clampLowWins(top, safe.top() + kMargin, window.height() - h - safe.bottom() - kMargin);
    p.left = clampLowWins(anchor.x() - kMessageMenuWidth / 2, kMargin,
                          window.width() - kMessageMenuWidth - kMargin);
    return p;
}
