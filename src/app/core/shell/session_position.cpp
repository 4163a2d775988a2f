/*
 * Stores the user's position in the preferences and reads it back, one key per part. Saving on a
 * lifecycle change is indirect: a saver registered in SessionPositionSaverNotifier gathers the
 * values, and saveSessionPositionOnLifecycle only triggers it. The choice to reopen the last tab
 * has its own key and a preloaded value that seeds its notifier.
 */
#include "core/shell/session_position.h"

#include "core/base/prefs.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcSessionPosition, "quillo.session_position")
// Off unless asked for: the real-window test reads the order of the saves.
Q_LOGGING_CATEGORY(lcPositionSaves, "quillo.session_position.saves", QtWarningMsg)

namespace {
const QString kHomeTab = QStringLiteral("last_home_tab");
const QString kConversation = QStringLiteral("last_conversation_id");
const QString kRouteStack = QStringLiteral("last_route_stack");
const QString kOpenLastTab = QStringLiteral("open_last_tab_on_start");
// Copied into the notifier's state when that is constructed; setting it afterwards does not change
// an existing notifier.
bool preloadedOpenLastTab = false;
}  // namespace

void saveSessionPosition(const std::optional<QString>& conversationId, int homeTab,
                         const QStringList& routeNames) {
    Prefs& prefs = Prefs::instance();
    prefs.setInteger(kHomeTab, homeTab);
    // An absent id and one made only of spaces both end up empty and remove the key, so an old
    // conversation is not reopened; " c1 " is stored as "c1".
    const QString id = conversationId.value_or(QString()).trimmed();
    if (id.isEmpty())
        prefs.remove(kConversation);
    else
        prefs.setString(kConversation, id);
    // The list is kept as a JSON array of texts, which survives any name.
    if (routeNames.isEmpty())
        prefs.remove(kRouteStack);
    else
        prefs.setString(kRouteStack,
                        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(routeNames))
                                              .toJson(QJsonDocument::Compact)));
    qCDebug(lcPositionSaves).noquote() << "session position saved: tab" << homeTab;
}

SessionPosition loadSavedSessionPosition() {
    const Prefs& prefs = Prefs::instance();
    SessionPosition position;
    position.homeTab = static_cast<int>(prefs.integer(kHomeTab, 0));
    position.conversationId = prefs.string(kConversation);
    return position;
}

QStringList loadSavedRouteStack() {
    const auto stored = Prefs::instance().string(kRouteStack);
    if (!stored) return {};
    // Text that does not parse gives a null document, whose array is empty, so damaged data loads
    // as no pages. Entries that are not strings are skipped: ["A", 3, "B"] gives A and B.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    QStringList names;
    for (const QJsonValue& v : doc.array())
        if (v.isString()) names.append(v.toString());
    return names;
}

bool loadSavedOpenLastTabOnStart() {
    return Prefs::instance().boolean(kOpenLastTab, false);
}

bool incomingShareBlocksSessionRestore() {
    return false;
}

void setPreloadedOpenLastTabOnStart(bool enabled) {
    preloadedOpenLastTab = enabled;
}

OpenLastTabOnStartNotifier::OpenLastTabOnStartNotifier()
    : StateNotifier<bool>(preloadedOpenLastTab) {}

void OpenLastTabOnStartNotifier::setEnabled(bool enabled) {
    setState(enabled);
    Prefs::instance().setBool(kOpenLastTab, enabled);
}

void SessionPositionSaverNotifier::invoke() {
    // Takes a copy, so the running function stays alive even if it clears or replaces the
    // registered saver.
    const auto saver = state();
    if (!saver) return;
    try {
        saver();
    } catch (const std::exception& e) {
        qCWarning(lcSessionPosition) << "saving the session position failed:" << e.what();
    } catch (...) {
        qCWarning(lcSessionPosition) << "saving the session position failed";
    }
}

const Provider<OpenLastTabOnStartNotifier> openLastTabOnStartProvider{
    [](ProviderContainer&) { return std::make_unique<OpenLastTabOnStartNotifier>(); }};

const Provider<SessionPositionSaverNotifier> sessionPositionSaverProvider{
    [](ProviderContainer&) { return std::make_unique<SessionPositionSaverNotifier>(); }};

void saveSessionPositionOnLifecycle(ProviderContainer& container, Qt::ApplicationState state) {
    // Every state other than active triggers a save, so going inactive and then hidden runs the
    // saver twice; it must tolerate repeated calls.
    if (state == Qt::ApplicationActive) return;
    container.read(sessionPositionSaverProvider).invoke();
}
