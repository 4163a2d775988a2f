/*
 * Turns a stored message into what its bubble and meta row show. The text is stripped by shared
 * patterns, and the meta row reuses that parse to learn whether a web search marker was present.
 * The receipt is a chain of tests in which the first match wins.
 */
#include "core/message_text/message_meta.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& webSearchMarkerPattern() {
    // At least one character must stand between the colon and the bracket, so "[web_search:]"
    // stays in the text.
    static const QRegularExpression re(
        QStringLiteral("\\[web_search:\\s*[^\\]]+\\]"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Tool-call markup a model may leave in its reply: "DSML" blocks with an
// ASCII or full-width bar, and <tool_calls> blocks. Lazy, so two blocks with
// text between them remove only themselves.
const QRegularExpression& toolCallMarkupPattern() {
    static const QRegularExpression re(
        QStringLiteral("<\\s*[|\\x{FF5C}]?\\s*DSML[\\s\\S]*?<\\s*[/]?\\s*[|\\x{FF5C}]?\\s*DSML\\s*"
                       "[|\\x{FF5C}]?[^>]*>|<\\s*tool_calls[\\s\\S]*?<\\s*/\\s*tool_calls\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

const QRegularExpression& blankLinesPattern() {
    static const QRegularExpression re(QStringLiteral("\\n{3,}"));
    return re;
}

}  // namespace

ParsedMessageText parseMessageDisplayText(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return {};
    ParsedMessageText out;
    // Tested on the raw text, because the next steps remove the marker.
    out.webSearch = webSearchMarkerPattern().match(*text).hasMatch();
    QString t = *text;
    t.remove(webSearchMarkerPattern());
    t.remove(toolCallMarkupPattern());
    // Runs after the removals because they can join newlines: a marker alone between two blank
    // lines leaves four in a row, which become two.
    t.replace(blankLinesPattern(), QStringLiteral("\n\n"));
    out.text = t.trimmed();
    return out;
}

std::optional<VantroReceiptState> messageReceiptState(const Message& message, bool isMine,
                                                      const QString& signedInUserId,
                                                      bool impliedRead) {
    if (!isMine || message.deleted) return std::nullopt;
    // Comes before the pending test, so an implied read wins even while the message is still
    // marked pending.
    if (message.readByOthers(signedInUserId) || impliedRead) return VantroReceiptState::read;
    if (message.pending || message.failed) return VantroReceiptState::sent;
    if (message.deliveredToOthers(signedInUserId)) return VantroReceiptState::delivered;
    return VantroReceiptState::sent;
}

MetaRowContent metaRowContent(const Message& message, const MetaRowInputs& in,
                              const QString& signedInUserId) {
    MetaRowContent row;
    row.edited = message.editedAt.has_value();
    row.showTime = in.showTime;
    row.empty = !in.showTime && !row.edited;
    if (in.overMedia)
        row.colour = MetaRowColour::white;
    else if (in.isMine && !in.plainBackground)
        row.colour = MetaRowColour::whiteOnBubble;
    row.shadow = in.overMedia;
    // Without a time, the web search mark, receipt and light ticks keep their defaults. Colour and
    // shadow are already set, since an edited message still has a row to draw.
    if (!in.showTime) return row;
    row.webSearch = parseMessageDisplayText(message.text).webSearch;
    row.receipt = messageReceiptState(message, in.isMine, signedInUserId, in.impliedRead);
    // The same cases that choose a white colour above also choose light ticks.
    row.lightTicks = in.overMedia || (in.isMine && !in.plainBackground);
    return row;
}
