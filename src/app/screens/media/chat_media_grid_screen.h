#pragma once
// The shared-media grid page of a conversation (ChatMediaGridScreen.qml):
// its photos and videos from the server, newest first, a page of 60 at a
// time as the user scrolls, without the ones hidden on this device. A tap
// opens the gallery; Reply there or in the cell menu replies (the page closes with the
// message id, {"messageId", "reply": true}, as its result) or forwards the
// item (the forward page opens). The list shows day sections of three to a
// row; a right click or a long press on a cell opens the menu with when and
// by whom it was sent and the media facts.
#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"
#include "core/chat/chat_search.h"
#include "models/gallery_media_item.h"
#include "models/media_grid_item.h"
#include "screens/media/chat_media_grid_lines.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>

struct ChatMediaGridRow {
    MediaGridItem item;
    QString thumb;  // what the cell shows: the thumbnail, else the file
    bool operator==(const ChatMediaGridRow&) const = default;
};

class QQuickItem;

class ChatMediaGridListModel : public KeyedListModel<ChatMediaGridRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen model")
public:
    enum Role { MessageIdRole = Qt::UserRole + 1, TypeRole, ThumbRole, DurationMsRole };

    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<ChatMediaGridRow> rows) { applyRows(std::move(rows)); }

protected:
    QString keyOf(const ChatMediaGridRow& row) const override { return row.item.messageId; }
};

class ChatMediaGridScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(ChatMediaGridListModel* items READ items CONSTANT)
    Q_PROPERTY(ChatMediaGridLineModel* lines READ lines CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY stateChanged)
    Q_PROPERTY(QString replyText READ replyText NOTIFY textsChanged)
    Q_PROPERTY(QString forwardText READ forwardText NOTIFY textsChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY textsChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)
    Q_PROPERTY(QString ownLabel READ ownLabel NOTIFY textsChanged)
    // The first page failed: its error shows in the middle with Retry.
    Q_PROPERTY(bool failedFirst READ failedFirst NOTIFY stateChanged)

public:
    static constexpr int kPageSize = 60;

    ChatMediaGridScreenModel(ProviderContainer& container, QString conversationId,
                             QObject* parent = nullptr);

    QString conversationId() const { return m_conversationId; }
    ChatMediaGridListModel* items() const { return m_items; }
    ChatMediaGridLineModel* lines() const { return m_lines; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool hasMore() const { return m_hasMore; }
    bool empty() const { return !m_loading && m_items->rowCount() == 0; }
    QString title() const;
    QString emptyText() const;
    QString replyText() const;
    QString forwardText() const;
    QString backText() const;
    QString retryText() const;
    QString ownLabel() const;
    bool failedFirst() const { return m_failed && m_rows.isEmpty(); }

    // The next older page, when there is one and none is loading.
    Q_INVOKABLE void loadMore();
    // The failed first page again.
    Q_INVOKABLE void retry() { loadMore(); }
    // What the gallery shows, newest first, as the cells stand.
    GalleryMediaItems galleryItems() const;
    // A tap on a cell: the gallery at it; a Reply chosen there closes this
    // page with it.
    Q_INVOKABLE void openGallery(int index);
    Q_INVOKABLE void reply(const QString& messageId);
    Q_INVOKABLE void forward(const QString& messageId);
    Q_INVOKABLE void close();
    // The cell's menu at the press (window coordinates): Sent, From, the
    // media facts, then Reply and Forward.
    Q_INVOKABLE void openMenu(QQuickItem* context, const QString& messageId, QPointF scenePoint);

signals:
    void stateChanged();
    void textsChanged();

private:
    void received(const QList<MediaGridItem>& page, int listed);
    void rebuildLines();
    std::optional<MediaGridItem> find(const QString& messageId) const;

    ProviderContainer& m_container;
    QString m_conversationId;
    ChatMediaGridListModel* m_items;
    ChatMediaGridLineModel* m_lines;
    QList<ChatMediaGridRow> m_rows;
    // Where the next page starts; none before the first page.
    std::optional<MediaPageCursor> m_next;
    // Every id the server listed so far (pages may repeat a boundary's items).
    QSet<QString> m_listed;
    bool m_loading = false;
    bool m_failed = false;
    bool m_hasMore = true;
    int m_generation = 0;
};
