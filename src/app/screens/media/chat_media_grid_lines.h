#pragma once
// The shared-media grid as the list shows it: per local day a heading
// ("Today", "Yesterday" or the date) and that day's items in rows of three.
// Rows keep their key (their first item) as later pages arrive, so a day's
// last row that fills up is updated in place.

#include "core/base/keyed_list_model.h"
#include "core/chat/chat_search.h"
#include "models/app_user.h"
#include "models/media_grid_item.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QTimeZone>
#include <QVariantList>

struct ChatMediaGridCellData {
    MediaGridItem item;
    int index = 0;     // in the whole list, newest first
    QString thumb;     // what the cell shows: the thumbnail, else the file
    QString fallback;  // the file, tried once when the thumbnail fails; "" when the same
    QString time;      // "14:05" in the list's language
    bool mine = false;
    // Only what the badge shows, so presence changes leave the row as it is.
    std::optional<QString> senderId;
    QString senderName;
    std::optional<QString> senderAvatarUrl;
    bool senderIsBot = false;
    bool operator==(const ChatMediaGridCellData&) const = default;
};

struct ChatMediaGridLine {
    QString key;
    QString heading;  // a day's heading row; "" for a row of cells
    QList<ChatMediaGridCellData> cells;
    bool operator==(const ChatMediaGridLine&) const = default;
};

struct ChatMediaGridLineContext {
    QString localeName;
    QString todayLabel;
    QString yesterdayLabel;
    QString signedInUserId;
    std::optional<QList<AppUser>> users;
    QDate today;
    QTimeZone zone;
};

inline constexpr int kMediaGridColumns = 3;

// `thumbs[i]` is what item i shows.
QList<ChatMediaGridLine> buildChatMediaGridLines(const QList<MediaGridItem>& items,
                                                 const QStringList& thumbs,
                                                 const ChatMediaGridLineContext& context);
// The same from day runs made beforehand (the media bank's own grouping);
// `thumbs` is indexed by the items' positions in the whole list.
QList<ChatMediaGridLine> buildMediaGridLinesFromGroups(const QList<MediaDayGroup>& groups,
                                                       const QStringList& thumbs,
                                                       const ChatMediaGridLineContext& context);

class ChatMediaGridLineModel : public KeyedListModel<ChatMediaGridLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen model")
public:
    enum Role { HeadingRole = Qt::UserRole + 1, CellsRole };

    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setLines(QList<ChatMediaGridLine> lines) { applyRows(std::move(lines)); }

protected:
    QString keyOf(const ChatMediaGridLine& line) const override { return line.key; }
};
