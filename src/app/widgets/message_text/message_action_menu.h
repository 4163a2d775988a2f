#pragma once
// The client's one long-press menu: an optional bar of reaction emoji over a
// card of timestamp lines and action rows, in a modal overlay over the whole
// window. Choosing a row or an emoji closes the menu, then calls back; a tap
// on the dimmed area (or Escape) closes it without a call.
//
//   auto shown = showMessageActionMenu(item, actions, l10n.text(cancel), pressPoint);
//   co_await std::move(shown);   // completes when the menu closes

#include "core/message_text/message_menu_placement.h"
#include "core/message_text/message_meta.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariantList>

#include <QCoroTask>

#include <functional>
#include <optional>

class QQuickItem;

struct MessageMenuAction {
    QString icon;  // an icon name of assets/icons
    QString label;
    QColor color;
    std::function<void()> onTap;
    bool destructive = false;
};

struct MessageMenuTimestampLine {
    QString label;
    QString time;
    QString icon;
    QColor accent;
    bool pending = false;
    std::optional<VantroReceiptState> receiptState{};
};

// The nine emoji the reaction bar always offers, in order.
const QStringList& messageMenuReactionSet();

class MessageActionMenuModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showMessageActionMenu")
    Q_PROPERTY(double left READ left NOTIFY placementChanged)
    Q_PROPERTY(double top READ top NOTIFY placementChanged)
    Q_PROPERTY(QSizeF windowSize READ windowSize WRITE setWindowSize NOTIFY placementChanged)
    Q_PROPERTY(bool showReactionBar READ showReactionBar CONSTANT)
    Q_PROPERTY(QStringList reactions READ reactions CONSTANT)
    Q_PROPERTY(QString activeReaction READ activeReaction CONSTANT)
    Q_PROPERTY(QVariantList actions READ actions CONSTANT)
    Q_PROPERTY(QVariantList timestamps READ timestamps CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(bool closing READ closing NOTIFY closed)

public:
    MessageActionMenuModel(QList<MessageMenuAction> actions, QString cancelLabel, QPointF anchor,
                           QList<MessageMenuTimestampLine> timestamps, bool reactionBar,
                           QString activeReaction, std::function<void(QString)> onReact,
                           QObject* parent = nullptr);
    ~MessageActionMenuModel() override;

    double left() const { return m_placement.left; }
    double top() const { return m_placement.top; }
    QSizeF windowSize() const { return m_window; }
    void setWindowSize(QSizeF size);
    void setSafeInsets(QMarginsF insets);
    bool showReactionBar() const { return m_reactionBar; }
    QStringList reactions() const { return messageMenuReactionSet(); }
    QString activeReaction() const { return m_activeReaction; }
    QVariantList actions() const;
    QVariantList timestamps() const;
    QString cancelLabel() const { return m_cancelLabel; }
    bool closing() const { return m_closing; }

    Q_INVOKABLE void chooseAction(int index);
    Q_INVOKABLE void chooseReaction(const QString& emoji);
    Q_INVOKABLE void dismiss();
    // The overlay has faded out and may go.
    Q_INVOKABLE void faded();

signals:
    void placementChanged();
    // The menu is closed (the callback, if any, runs right after).
    void closed();
    void fadedOut();

private:
    bool close();
    void place();

    QList<MessageMenuAction> m_actions;
    QString m_cancelLabel;
    QPointF m_anchor;
    QList<MessageMenuTimestampLine> m_timestamps;
    bool m_reactionBar = false;
    QString m_activeReaction;
    std::function<void(QString)> m_onReact;
    QSizeF m_window;
    QMarginsF m_safe;
    MessageMenuPlacement m_placement;
    bool m_closing = false;
};

// Opens the menu over the window of `context`; `anchor` is the press in
// window (scene) coordinates. Does nothing when there are no actions and no
// reaction bar (the bar shows when `reactionEmojis` is not empty and `onReact`
// is given). Completes when the menu closes.
QCoro::Task<void> showMessageActionMenu(QQuickItem* context, QList<MessageMenuAction> actions,
                                        QString cancelLabel, QPointF anchor,
                                        QList<MessageMenuTimestampLine> timestamps = {},
                                        QStringList reactionEmojis = {},
                                        QString activeReaction = {},
                                        std::function<void(QString)> onReact = {});
