/*
 * Turns a flat list of media items into the lines of a grid and serves them to QML. Items are
 * first grouped by local day; each group then gives one heading line followed by rows of up to
 * kMediaGridColumns cells. Times, names and headings are stored as finished text, so a change of
 * language, users or date needs a new build. The model converts cells to maps only when the view
 * asks for them.
 */
#include "screens/media/chat_media_grid_lines.h"

#include "core/chat/chat_search.h"
#include "core/people/users_notifier.h"
#include "core/shell/formatting.h"

namespace {

QVariantMap gridCellMap(const ChatMediaGridCellData& cell) {
    const MediaInfo& media = cell.item.media;
    QVariantMap sender;
    if (cell.senderId)
        sender = {{QStringLiteral("id"), *cell.senderId},
                  {QStringLiteral("displayName"), cell.senderName},
                  {QStringLiteral("isBot"), cell.senderIsBot}};
    if (cell.senderAvatarUrl) sender.insert(QStringLiteral("avatarUrl"), *cell.senderAvatarUrl);
    return {{QStringLiteral("messageId"), cell.item.messageId},
            {QStringLiteral("index"), cell.index},
            {QStringLiteral("type"), cell.item.type},
            {QStringLiteral("thumb"), cell.thumb},
            {QStringLiteral("fallback"), cell.fallback},
            {QStringLiteral("time"), cell.time},
            {QStringLiteral("mine"), cell.mine},
            {QStringLiteral("hasSender"), cell.senderId.has_value()},
            {QStringLiteral("sender"), sender},
            {QStringLiteral("mediaUrl"), media.url},
            {QStringLiteral("mediaWidth"), int(media.width.value_or(-1))},
            {QStringLiteral("mediaHeight"), int(media.height.value_or(-1))},
            {QStringLiteral("durationMs"), double(media.durationMs.value_or(0))}};
}

}  // namespace

QList<ChatMediaGridLine> buildChatMediaGridLines(const QList<MediaGridItem>& items,
                                                 const QStringList& thumbs,
                                                 const ChatMediaGridLineContext& context) {
    return buildMediaGridLinesFromGroups(groupMediaByDay(items, context.zone), thumbs, context);
}

// Groups must not be empty, as the first item of each is read for the heading's key.
QList<ChatMediaGridLine> buildMediaGridLinesFromGroups(const QList<MediaDayGroup>& groups,
                                                       const QStringList& thumbs,
                                                       const ChatMediaGridLineContext& context) {
    QList<ChatMediaGridLine> lines;
    for (const MediaDayGroup& group : groups) {
        ChatMediaGridLine heading;
        // The prefix keeps the heading apart from the day's first row, which is named after the
        // same message. The message id also keeps two groups of the same day from sharing a key.
        heading.key = QStringLiteral("day:%1:%2")
                          .arg(group.day.toString(Qt::ISODate))
                          .arg(group.items.first().messageId);
        heading.heading = formatDaySectionLabel(group.day, context.localeName, context.todayLabel,
                                                context.yesterdayLabel, context.today);
        lines.append(heading);
        // Steps through the day in whole rows: 7 items start rows at 0, 3 and 6, with 3, 3 and 1
        // cells. A new day starts a new row even if the last one has room.
        for (int k = 0; k < group.items.size(); k += kMediaGridColumns) {
            ChatMediaGridLine row;
            row.key = QStringLiteral("row:") + group.items[k].messageId;
            for (int c = k; c < std::min<int>(k + kMediaGridColumns, group.items.size()); ++c) {
                const MediaGridItem& item = group.items[c];
                ChatMediaGridCellData cell;
                cell.item = item;
                // `c` already counts from the start of the group, so `k` is not added: a group
                // starting at 4 gives its item at c = 2 the index 6.
                cell.index = group.startIndex + c;
                // `value` gives an empty string when the list is too short, where indexing would
                // be out of bounds.
                cell.thumb = thumbs.value(cell.index);
                const QString full = item.media.url;
                cell.fallback = full != cell.thumb ? full : QString();
                cell.time = formatSkeleton(item.createdAt, QStringLiteral("jm"), context.localeName,
                                           context.zone);
                // The empty check stops a signed-out user from matching an item whose sender id is
                // empty. It compares the item's own id, so it works before the user list has
                // arrived.
                cell.mine = !context.signedInUserId.isEmpty() && item.senderId &&
                            *item.senderId == context.signedInUserId;
                if (item.senderId) {
                    // A sender not found in the user list leaves the cell without sender data, and
                    // `hasSender` is then false even though the item names one.
                    if (const auto user = lookupAppUser(context.users, *item.senderId)) {
                        cell.senderId = user->id;
                        cell.senderName = user->displayName;
                        cell.senderAvatarUrl = user->avatarUrl;
                        cell.senderIsBot = user->isBot;
                    }
                }
                row.cells.append(std::move(cell));
            }
            lines.append(std::move(row));
        }
    }
    return lines;
}

QVariant ChatMediaGridLineModel::data(const QModelIndex& index, int role) const {
    // An invalid index has row -1, so the first test also covers the lower bound.
    if (!index.isValid() || index.row() >= rows().size()) return {};
    const ChatMediaGridLine& line = rows()[index.row()];
    switch (role) {
        case HeadingRole:
            return line.heading;
        case CellsRole: {
            QVariantList cells;
            for (const ChatMediaGridCellData& cell : line.cells) cells.append(gridCellMap(cell));
            return cells;
        }
        default:
            return {};
    }
}

// The QML delegates bind to these names; a rename here has to be made there too.
QHash<int, QByteArray> ChatMediaGridLineModel::roleNames() const {
    return {{HeadingRole, "heading"}, {CellsRole, "cells"}};
}
