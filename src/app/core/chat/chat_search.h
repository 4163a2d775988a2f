#pragma once
// The chat search and the shared-media listing of one conversation (plain
// REST reads that throw the HTTP client's error), and the grouping of media
// items into local calendar days for the media grid.
#include "models/media_grid_item.h"
#include "models/message.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QTimeZone>

#include <optional>

class ApiClient;

// The chat search screen's filter, sent as "all", "text", "media" or "links".
enum class ChatSearchFilter { all, text, media, links };
QString chatSearchFilterName(ChatSearchFilter filter);

// The server's matches, in its order (at most 50; a blank query sends no "q").
QCoro::Task<QList<Message>> searchMessages(ApiClient* api, QString conversationId,
                                           ChatSearchFilter filter, QString query);
// One page of 60 shared-media items, older than `before` when given; items
// that fail to parse are left out. `beforeId` (sent only with `before`) asks
// for the items listed after that one, which a page boundary inside one
// millisecond needs (see `nextMediaPage`).
QCoro::Task<QList<MediaGridItem>> fetchChatMedia(ApiClient* api, QString conversationId,
                                                 std::optional<QDateTime> before = std::nullopt,
                                                 QString beforeId = {});

// One page as listed: the items that parsed, and how many the server listed
// (a malformed one counts), which says whether the page was full.
struct ChatMediaPage {
    QList<MediaGridItem> items;
    int listed = 0;
};
QCoro::Task<ChatMediaPage> fetchChatMediaPage(ApiClient* api, QString conversationId,
                                              std::optional<QDateTime> before = std::nullopt,
                                              QString beforeId = {});

// Where the listing goes on after `last`, the last item of a page: its id,
// and a time one millisecond later, so a server that does not know the id
// still answers the items of that same millisecond (as repeats, which the
// caller drops by id) instead of skipping them.
struct MediaPageCursor {
    QDateTime before;
    QString beforeId;
};
MediaPageCursor nextMediaPage(const MediaGridItem& last);

// One local calendar day of the media grid. `startIndex` is the position of
// the day's first item in the whole list.
struct MediaDayGroup {
    QDate day;
    QList<MediaGridItem> items;
    int startIndex = 0;
    bool operator==(const MediaDayGroup&) const = default;
};

// Runs of consecutive items on the same local day (the input is newest first;
// a day that comes back later opens a second group).
QList<MediaDayGroup> groupMediaByDay(const QList<MediaGridItem>& items);
QList<MediaDayGroup> groupMediaByDay(const QList<MediaGridItem>& items, const QTimeZone& zone);

// Which conversation the chat screen shows, and whether it counts as in the
// foreground (read receipts, notifications).
class ChatVisibility {
public:
    static std::optional<QString> foregroundConversationId;
    // Set by the root view: paused or hidden windows do not count as seen.
    static bool appPausedOrHidden;

    static bool isConversationForeground(const QString& conversationId, bool windowFocused);
    // The chat screen clears the field only while it still holds its own id.
    static void clearIfShowing(const QString& conversationId);
};
