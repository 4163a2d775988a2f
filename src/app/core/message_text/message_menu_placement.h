#pragma once
// Where the message action menu opens: above the press when it fits, else
// below, always inside the window's safe area, from estimated heights (the
// menu is placed before it is laid out).

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

inline constexpr double kMessageMenuWidth = 280;

struct MessageMenuPlacement {
    double left = 0;
    double top = 0;
    double estimatedHeight = 0;

    bool operator==(const MessageMenuPlacement&) const = default;
};

double messageMenuEstimatedHeight(bool reactionBar, bool timestamps, int actions);

// `anchor`: the press in window coordinates; `safe`: the window's safe-area
// insets (zero on the desktop).
MessageMenuPlacement placeMessageActionMenu(QPointF anchor, QSizeF window, QMarginsF safe,
                                            bool reactionBar, bool timestamps, int actions);
