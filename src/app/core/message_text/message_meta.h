#pragma once
// What the meta row under a message shows: the display form of the text (tool
// markup and web-search markers removed), the receipt state of an own message,
// and the row's contents and colour.

#include "models/message.h"

#include <QString>

#include <optional>

struct ParsedMessageText {
    QString text;
    bool webSearch = false;

    bool operator==(const ParsedMessageText&) const = default;
};

// The text every bubble draws: web-search markers and tool-call markup
// removed, three or more newlines collapsed to two, trimmed; `webSearch` when
// the raw text held a marker.
ParsedMessageText parseMessageDisplayText(const std::optional<QString>& text);

enum class VantroReceiptState { sent, delivered, read };

// For an own message that is not deleted: read when any other member read it
// (or a newer message from someone else implies it), else sent while pending
// (a failed message is pending too), else delivered when any other member got
// it, else sent. Other messages get none.
std::optional<VantroReceiptState> messageReceiptState(const Message& message, bool isMine,
                                                      const QString& signedInUserId,
                                                      bool impliedRead);

struct MetaRowInputs {
    bool isMine = false;
    bool showTime = true;
    bool overMedia = false;
    bool plainBackground = false;
    bool impliedRead = false;
};

enum class MetaRowColour { white, whiteOnBubble, onSurfaceVariant };

struct MetaRowContent {
    bool empty = true;  // zero size: no time shown and not edited
    bool edited = false;
    bool showTime = false;
    bool webSearch = false;
    std::optional<VantroReceiptState> receipt;
    MetaRowColour colour = MetaRowColour::onSurfaceVariant;
    bool lightTicks = false;
    bool shadow = false;  // over media

    bool operator==(const MetaRowContent&) const = default;
};

MetaRowContent metaRowContent(const Message& message, const MetaRowInputs& inputs,
                              const QString& signedInUserId);
