#pragma once
// The rows of the chat screen's list, for a ListView that runs from the
// bottom: the typing row (index 0, while someone else types), one row per
// message of the message list model (newest first, hidden ones as empty
// rows), and the loading row at the oldest end while a page of history
// loads. It forwards the message model's diffs with their offset, so a new
// message or a receipt still reaches the view as one inserted or changed
// row, and adds the screen's facts about each row (day chip, divider,
// bubble group, enter animation). Those facts are recomputed once per
// event-loop turn after a change; rows whose facts changed are reported.
#include "screens/chat/chat_message_list_model.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// What the screen knows that the rows depend on.
struct ChatRowInputs {
    QString myId;
    bool isGroup = false;
    QSet<QString> hidden;
    bool typing = false;
    bool typingContinuesGroup = false;
    bool animationsOn = true;
    std::optional<QString> dividerAnchor;
    QSet<QString> enterAnimationIds;
    std::optional<QString> highlightedId;
    QString localeName = QStringLiteral("en");
    QString todayLabel = QStringLiteral("Today");
    QString yesterdayLabel = QStringLiteral("Yesterday");
    bool operator==(const ChatRowInputs&) const = default;
};

// The screen's facts about one message row.
struct ChatRowFacts {
    QString id;
    bool hidden = false;
    QString dayLabel;  // empty: no chip above the message
    bool dividerAnchor = false;
    bool firstInGroup = true;
    bool lastInGroup = true;
    bool showSenderName = false;
    bool impliedRead = false;
    bool animateEnter = false;
    bool enterAfterTyping = false;
    double typingRowHeight = 0;
    bool highlighted = false;
    int galleryIndex = -1;
    bool operator==(const ChatRowFacts&) const = default;
};

class ChatListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen")
public:
    enum RowKind { MessageRow, TypingRow, LoadingRow };
    Q_ENUM(RowKind)
    enum Role {
        RowKindRole = Qt::UserRole + 1000,
        HiddenRole,
        DayLabelRole,
        DividerAnchorRole,
        FirstInGroupRole,
        LastInGroupRole,
        ShowSenderNameRole,
        ImpliedReadRole,
        AnimateEnterRole,
        EnterAfterTypingRole,
        TypingRowHeightRole,
        HighlightedRole,
        GalleryIndexRole,
        ContinuesGroupRole,
        AnimateRole,
    };

    explicit ChatListModel(ChatMessageListModel* messages, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setInputs(ChatRowInputs inputs);
    const ChatRowInputs& inputs() const { return m_inputs; }
    // The message row of a list index (-1 for the typing and loading rows).
    int messageIndexOf(int listIndex) const;
    int listIndexOf(const QString& messageId) const;
    // The facts as they are now (computed on demand).
    const QList<ChatRowFacts>& facts() const;
    const QList<ChatMessageRow>& messageRows() const { return m_messages->rows(); }
    // Runs the pending recomputation now instead of at the end of the turn.
    void flush();
    // The day chip's words for the local day of message row `messageIndex`
    // ("Today", a weekday, a date), as the rows' chips read.
    QString dayLabelOf(int messageIndex) const;

    // "now" for the day labels; the clock's, so tests can move it.
    void setNow(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    int offset() const { return m_typingRow ? 1 : 0; }
    bool loadingRowShown() const { return m_loadingRow; }
    void connectSource();
    // The facts of message rows from `messageIndex` on are to be worked out again.
    void staleFrom(int messageIndex);
    void markDirty();
    void publish();
    void recompute() const;
    void syncLoadingRow();
    QString dayLabel(const QDateTime& createdAt, QDate day, const QDateTime& now) const;
    QDate localDay(const Message& message) const;
    // A new local day empties the labels and the local days.
    void startDay(QDate today) const;

    QPointer<ChatMessageListModel> m_messages;
    ChatRowInputs m_inputs;
    bool m_typingRow = false;
    bool m_loadingRow = false;
    std::function<QDateTime()> m_now;
    // The facts as the view last heard them, by message id.
    QHash<QString, ChatRowFacts> m_published;
    mutable QList<ChatRowFacts> m_facts;
    // The facts of the message rows before this one are current.
    mutable int m_freshUntil = 0;
    // The day the facts were worked out on (their day labels name days
    // relative to it).
    mutable QDate m_factsDay;
    // Per message row (and one past the oldest): the newest incoming
    // message's time and the number of gallery items among the rows newer
    // than it, so a change far from the newest end is worked out from there.
    mutable QList<std::optional<QDateTime>> m_newestIncomingBefore;
    mutable QList<int> m_galleryBefore;
    // What the next publish compares: the rows from this one on, and before
    // them the rows whose gallery place moved.
    mutable int m_publishFrom = 0;
    mutable bool m_publishGallery = false;
    // The chips' words by local day, made once per day for `m_labelsToday`
    // and the inputs' words: building a date formatter is costly, and the
    // floating date asks on every scrolled frame.
    mutable QHash<QDate, QString> m_dayLabels;
    mutable QDate m_labelsToday;
    // Each message's local day by id, with the time it was worked out for:
    // every conversion to local time re-reads the zone file, and the facts
    // are recomputed for every row whenever a page of history comes in.
    // Emptied with the day labels.
    mutable QHash<QString, std::pair<QDateTime, QDate>> m_localDays;
    bool m_publishQueued = false;
};
