/*
 * Queries one conversation's messages and shared media, groups media by day, and answers whether a
 * conversation is on screen. Both fetches build query parameters, await ChatApi and parse the
 * returned nodes in the order listed. Paging is left to the caller: nextMediaPage turns the last
 * item into the before and beforeId arguments of the next fetch. The visibility state is static,
 * so the whole process shares one current conversation.
 */
#include "core/chat/chat_search.h"

#include "core/chat/chat_api.h"

#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcChatSearch, "quillo.chat.search")

QString chatSearchFilterName(ChatSearchFilter filter) {
    switch (filter) {
        case ChatSearchFilter::all:
            return QStringLiteral("all");
        case ChatSearchFilter::text:
            return QStringLiteral("text");
        case ChatSearchFilter::media:
            return QStringLiteral("media");
        case ChatSearchFilter::links:
            return QStringLiteral("links");
    }
    // Reached only by a value outside the four enumerators, such as a cast integer; it then
    // searches unfiltered.
    return QStringLiteral("all");
}

QCoro::Task<QList<Message>> searchMessages(ApiClient* api, QString conversationId,
                                           ChatSearchFilter filter, QString query) {
    QUrlQuery params;
    const QString trimmed = query.trimmed();
    if (!trimmed.isEmpty()) params.addQueryItem(QStringLiteral("q"), trimmed);
    params.addQueryItem(QStringLiteral("filter"), chatSearchFilterName(filter));
    params.addQueryItem(QStringLiteral("limit"), QStringLiteral("50"));
    auto request = ChatApi::searchMessages(api, conversationId, params);
    const JsonNode list = co_await std::move(request);
    QList<Message> out;
    out.reserve(list.items().size());
    // No catch here, unlike the media page: an exception from parsing one message ends the whole
    // search.
    for (const JsonNode& item : list.items()) out.append(Message::fromJson(item));
    co_return out;
}

QCoro::Task<ChatMediaPage> fetchChatMediaPage(ApiClient* api, QString conversationId,
                                              std::optional<QDateTime> before, QString beforeId) {
    QUrlQuery params;
    params.addQueryItem(QStringLiteral("type"), QStringLiteral("all"));
    params.addQueryItem(QStringLiteral("limit"), QStringLiteral("60"));
    if (before) {
        // The milliseconds must stay in the text, since nextMediaPage moves the cursor by just
        // one: 12:00:00.500 becomes 12:00:00.501.
        params.addQueryItem(QStringLiteral("before"), before->toUTC().toString(Qt::ISODateWithMs));
        if (!beforeId.isEmpty()) params.addQueryItem(QStringLiteral("beforeId"), beforeId);
    }
    auto request = ChatApi::chatMedia(api, conversationId, params);
    const JsonNode list = co_await std::move(request);
    ChatMediaPage page;
    // Counted before parsing: 60 nodes with one malformed give listed 60 but 59 items, so the page
    // still reads as full.
    page.listed = int(list.items().size());
    page.items.reserve(list.items().size());
    for (const JsonNode& item : list.items()) {
        try {
            page.items.append(MediaGridItem::fromJson(item));
        } catch (const std::exception& e) {
            qCInfo(lcChatSearch).noquote() << "media item skipped:" << e.what();
        }
    }
    co_return page;
}

QCoro::Task<QList<MediaGridItem>> fetchChatMedia(ApiClient* api, QString conversationId,
                                                 std::optional<QDateTime> before,
                                                 QString beforeId) {
    auto fetching = fetchChatMediaPage(api, std::move(conversationId), before, std::move(beforeId));
    ChatMediaPage page = co_await std::move(fetching);
    co_return std::move(page.items);
}

MediaPageCursor nextMediaPage(const MediaGridItem& last) {
    return {last.createdAt.addMSecs(1), last.messageId};
}

QList<MediaDayGroup> groupMediaByDay(const QList<MediaGridItem>& items) {
    return groupMediaByDay(items, QTimeZone::systemTimeZone());
}

QList<MediaDayGroup> groupMediaByDay(const QList<MediaGridItem>& items, const QTimeZone& zone) {
    QList<MediaDayGroup> groups;
    for (int i = 0; i < items.size(); ++i) {
        // The zone decides the day: 23:30 UTC on the 4th is already the 5th at UTC+2.
        const QDate day = items[i].createdAt.toTimeZone(zone).date();
        // Only the last group is compared, so days 5, 5, 4 give two groups with startIndex 0 and
        // 2.
        if (groups.isEmpty() || groups.last().day != day) groups.append(MediaDayGroup{day, {}, i});
        groups.last().items.append(items[i]);
    }
    return groups;
}

std::optional<QString> ChatVisibility::foregroundConversationId;
bool ChatVisibility::appPausedOrHidden = false;

bool ChatVisibility::isConversationForeground(const QString& conversationId, bool windowFocused) {
    // An unset optional equals no string, not even an empty id, so with no chat open this is
    // false.
    return foregroundConversationId == conversationId && !appPausedOrHidden && windowFocused;
}

void ChatVisibility::clearIfShowing(const QString& conversationId) {
    // If another chat has already put its id here, a late call for the old one leaves it alone.
    if (foregroundConversationId == conversationId) foregroundConversationId.reset();
}
