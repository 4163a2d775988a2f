/*
 * Shows the long-press menu and lets a coroutine wait until it is closed. showMessageActionMenu()
 * makes a model, hands it to a QML overlay placed over the window's content, and suspends until
 * the model emits closed. Choices come back from QML through the model, where close() lets only
 * the first one through. The overlay outlives the wait: it is deleted once QML reports the
 * fade-out through faded(), and the model goes with it as its child.
 */
#include "widgets/message_text/message_action_menu.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoroSignal>

Q_LOGGING_CATEGORY(lcActionMenu, "quillo.message.menu")

namespace {
constexpr char kMenuUrl[] = "qrc:/qt/qml/Quillo/widgets/message_text/MessageActionMenu.qml";
}

const QStringList& messageMenuReactionSet() {
    // Some entries are sequences of two code points, such as the heart with U+FE0F and the thumb
    // with a skin tone, and have to be kept whole.
    static const QStringList set = {
        QStringLiteral("\u2764\uFE0F"), QStringLiteral("\U0001F44D\U0001F3FB"),
        QStringLiteral("\U0001F973"),   QStringLiteral("\U0001F923"),
        QStringLiteral("\U0001F914"),   QStringLiteral("\U0001F644"),
        QStringLiteral("\U0001F928"),   QStringLiteral("\U0001FAE4"),
        QStringLiteral("\U0001FAE3"),
    };
    return set;
}

MessageActionMenuModel::MessageActionMenuModel(QList<MessageMenuAction> actions,
                                               QString cancelLabel, QPointF anchor,
                                               QList<MessageMenuTimestampLine> timestamps,
                                               bool reactionBar, QString activeReaction,
                                               std::function<void(QString)> onReact,
                                               QObject* parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_cancelLabel(std::move(cancelLabel))
    , m_anchor(anchor)
    , m_timestamps(std::move(timestamps))
    , m_reactionBar(reactionBar)
    , m_activeReaction(std::move(activeReaction))
    , m_onReact(std::move(onReact)) {}

// Whoever waits for the menu is released even when the window takes the
// overlay down without a choice.
MessageActionMenuModel::~MessageActionMenuModel() {
    if (!m_closing) {
        // Set before the signal, so handlers that read closing() already see true.
        m_closing = true;
        emit closed();
    }
}

void MessageActionMenuModel::setWindowSize(QSizeF size) {
    // A default QSizeF is invalid (-1 by -1), so the first real window size always gets past this
    // check and places the menu.
    if (size == m_window) return;
    m_window = size;
    place();
}

void MessageActionMenuModel::setSafeInsets(QMarginsF insets) {
    m_safe = insets;
    place();
}

// The placement depends on the number of actions and on whether there are timestamps, not on their
// contents. The signal also notifies windowSize, so it is sent even if left and top come out the
// same.
void MessageActionMenuModel::place() {
    m_placement = placeMessageActionMenu(m_anchor, m_window, m_safe, m_reactionBar,
                                         !m_timestamps.isEmpty(), int(m_actions.size()));
    emit placementChanged();
}

// The order must stay that of m_actions, because QML passes a row's position back to
// chooseAction(). The callbacks are not exported.
QVariantList MessageActionMenuModel::actions() const {
    QVariantList out;
    for (const MessageMenuAction& a : m_actions)
        out.append(QVariantMap{{QStringLiteral("icon"), a.icon},
                               {QStringLiteral("label"), a.label},
                               {QStringLiteral("color"), a.color},
                               {QStringLiteral("destructive"), a.destructive}});
    return out;
}

QVariantList MessageActionMenuModel::timestamps() const {
    QVariantList out;
    // A line without a receipt state gets -1, since the states are handed over as plain integers.
    for (const MessageMenuTimestampLine& t : m_timestamps)
        out.append(QVariantMap{
            {QStringLiteral("label"), t.label},
            {QStringLiteral("time"), t.time},
            {QStringLiteral("icon"), t.icon},
            {QStringLiteral("accent"), t.accent},
            {QStringLiteral("pending"), t.pending},
            {QStringLiteral("receiptState"), t.receiptState ? int(*t.receiptState) : -1}});
    return out;
}

// True only for the call that actually closes the menu. The choose methods use it as a gate, so a
// second tap during the fade-out runs no callback.
bool MessageActionMenuModel::close() {
    if (m_closing) return false;
    m_closing = true;
    emit closed();
    return true;
}

// The menu closes first, then the callback runs, so a callback that opens a
// sheet or another menu finds this one gone.
void MessageActionMenuModel::chooseAction(int index) {
    // The index is checked before close(), so an invalid one leaves the menu open.
    if (index < 0 || index >= m_actions.size() || !close()) return;
    // A local copy keeps the function object alive even if the callback destroys the model.
    const auto onTap = m_actions[index].onTap;
    if (onTap) onTap();
}

void MessageActionMenuModel::chooseReaction(const QString& emoji) {
    if (!m_reactionBar || !close()) return;
    if (m_onReact) m_onReact(emoji);
}

void MessageActionMenuModel::dismiss() {
    close();
}

void MessageActionMenuModel::faded() {
    emit fadedOut();
}

QCoro::Task<void> showMessageActionMenu(QQuickItem* context, QList<MessageMenuAction> actions,
                                        QString cancelLabel, QPointF anchor,
                                        QList<MessageMenuTimestampLine> timestamps,
                                        QStringList reactionEmojis, QString activeReaction,
                                        std::function<void(QString)> onReact) {
    // The emoji passed in only decide whether the bar appears; the ones offered come from
    // messageMenuReactionSet().
    const bool reactionBar = !reactionEmojis.isEmpty() && bool(onReact);
    if (actions.isEmpty() && !reactionBar) co_return;
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    QQuickWindow* window = context ? context->window() : nullptr;
    if (!engine || !window) {
        qCWarning(lcActionMenu) << "no window to open the menu in";
        co_return;
    }
    // Nothing owns the model until the overlay adopts it, so each failure path before that deletes
    // it by hand.
    QPointer<MessageActionMenuModel> model = new MessageActionMenuModel(
        std::move(actions), std::move(cancelLabel), anchor, std::move(timestamps), reactionBar,
        std::move(activeReaction), std::move(onReact));
    QQmlComponent component(engine, QUrl(QString::fromLatin1(kMenuUrl)));
    if (!component.isReady()) {
        qCWarning(lcActionMenu) << "menu failed:" << component.errorString();
        delete model.data();
        co_return;
    }
    // Made in the engine's own context, not the bubble's: the list may
    // rebuild the bubble while the menu is open (the sent message confirmed,
    // a reaction arriving), and a menu made in the bubble's context would
    // then stop answering clicks.
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("model"), QVariant::fromValue(model.data())}}, engine->rootContext());
    auto* overlay = qobject_cast<QQuickItem*>(made);
    if (!overlay) {
        qCWarning(lcActionMenu) << "menu failed:" << component.errorString();
        delete made;
        delete model.data();
        co_return;
    }
    // From here the model lives as long as the overlay. If the window takes the overlay down, the
    // model's destructor still emits closed.
    model->setParent(overlay);
    // The first parent decides ownership, the second puts the overlay into the scene.
    overlay->setParent(window->contentItem());
    overlay->setParentItem(window->contentItem());
    QObject::connect(model.data(), &MessageActionMenuModel::fadedOut, overlay,
                     &QObject::deleteLater);
    // QML may already have closed the model while the overlay was being created; that signal is
    // past, and waiting for another would never end.
    if (model->closing()) co_return;
    auto closing = qCoro(model.data(), &MessageActionMenuModel::closed);
    co_await std::move(closing);
}
