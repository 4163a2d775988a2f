/*
 * Saves and restores the window's bounds, and keeps the home and layout preferences that were read
 * at start-up. The loadSaved functions only read the store; the setPreloaded functions put values
 * into file-level variables, from which the notifiers take their first state. Those variables must
 * therefore be set before a provider creates its notifier, as a later change does not reach one
 * that exists. The chat count takes a longer path: it can also come from the local conversation
 * snapshot, and it is written back whenever the visible list changes.
 */
#include "core/prefs/window_prefs.h"

#include "core/base/async.h"
#include "core/base/prefs.h"
#include "core/db/local_db.h"
#include "platform/window_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>

// Off unless asked for (QT_LOGGING_RULES="quillo.window.bounds.debug=true"):
// the real-window test counts the saves with it.
Q_LOGGING_CATEGORY(lcBounds, "quillo.window.bounds", QtWarningMsg)

namespace {
const QString kW = QStringLiteral("desktop_window_w");
const QString kH = QStringLiteral("desktop_window_h");
const QString kX = QStringLiteral("desktop_window_x");
const QString kY = QStringLiteral("desktop_window_y");
const QString kMax = QStringLiteral("desktop_window_max");
// -1 means that no count is known; 0 is a real count, of an empty list.
qint64 preloadedLastVisibleChatCount = -1;
AppLayoutPreference preloadedLayout = AppLayoutPreference::automatic;
bool preloadedHidePeoplePanel = false;
bool preloadedHideGroupChatCard = false;
bool preloadedCompactIssues = true;
const QString kHideGroupChatCard = QStringLiteral("hide_group_chat_card_on_home");
}  // namespace

std::optional<WindowBounds> WindowPrefs::load() {
    const Prefs& prefs = Prefs::instance();
    const auto w = prefs.number(kW);
    const auto h = prefs.number(kH);
    if (!w || !h) return std::nullopt;
    WindowBounds b;
    // Out-of-range sizes are pulled to the nearest limit: a saved 300 x 5000 becomes 420 x 4096.
    b.size = QSizeF(std::clamp(*w, kMinimumSize.width(), 4096.0),
                    std::clamp(*h, kMinimumSize.height(), 4096.0));
    // A missing coordinate does not reject the bounds. It reads as 0, and applySavedOrDefault
    // takes (0, 0) as having no position and centres the window.
    b.position = QPointF(prefs.number(kX, 0), prefs.number(kY, 0));
    b.maximized = prefs.boolean(kMax, false);
    return b;
}

void WindowPrefs::applySavedOrDefault(WindowManager& window,
                                      const std::optional<WindowBounds>& saved) {
    if (!saved) {
        window.setSize(kDefaultSize);
        window.center();
        return;
    }
    if (saved->maximized) {
        window.maximize();
        return;
    }
    // The size is set first, so that the centring or placing below applies to a window that
    // already has its restored size.
    window.setSize(saved->size);
    // A window saved on a monitor that is gone would open where nobody can
    // reach it: centre it instead.
    if (saved->position == QPointF(0, 0) || !window.isOnAnyScreen(saved->position, saved->size))
        window.center();
    else
        window.setPosition(saved->position);
}

void WindowPrefs::save(const WindowManager& window) {
    Prefs& prefs = Prefs::instance();
    // Only the flag is written here. If 1120 x 780 was saved before maximising, those numbers stay
    // in the store beside the flag, and the maximised size never replaces them.
    if (window.isMaximized()) {
        prefs.setBool(kMax, true);
        prefs.sync();
        qCDebug(lcBounds) << "window bounds saved: maximised";
        return;
    }
    const QSizeF size = window.size();
    const QPointF pos = window.position();
    prefs.setNumber(kW, size.width());
    prefs.setNumber(kH, size.height());
    prefs.setNumber(kX, pos.x());
    prefs.setNumber(kY, pos.y());
    // Clears the flag of an earlier maximised save; otherwise the next start would maximise the
    // window again.
    prefs.setBool(kMax, false);
    prefs.sync();
    qCDebug(lcBounds).noquote() << QStringLiteral("window bounds saved: %1x%2+%3+%4")
                                       .arg(size.width())
                                       .arg(size.height())
                                       .arg(pos.x())
                                       .arg(pos.y());
}

// Only a reference to the window is kept, so the window must outlive this object. The timer is a
// member and also the connection's context, so the callback cannot run once this object is gone.
WindowPrefs::WindowPrefs(const WindowManager& window) : m_window(window) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire 5 % early; the save waits the full 400 ms.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(400);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { save(m_window); });
}

void WindowPrefs::saveDebounced() {
    qCDebug(lcBounds) << "window bounds changed";
    // Starting a running timer begins its interval again: changes at 0, 100 and 250 ms lead to one
    // save, at about 650 ms.
    m_timer.start();
}

// A missing or unknown value gives automatic. The result is only returned; the preloaded variable
// changes through its own setter.
AppLayoutPreference loadSavedAppLayoutPreference() {
    const QString v = Prefs::instance().string(QStringLiteral("app_layout_preference_v1"), {});
    if (v == QLatin1String("mobile")) return AppLayoutPreference::mobile;
    if (v == QLatin1String("desktop")) return AppLayoutPreference::desktop;
    return AppLayoutPreference::automatic;
}

qint64 loadSavedLastVisibleChatCount() {
    return Prefs::instance().integer(QStringLiteral("home_last_visible_chat_count"), -1);
}
bool loadSavedCompactIssuesOnHome() {
    return Prefs::instance().boolean(QStringLiteral("compact_issues_on_home"), true);
}
bool loadSavedHidePeoplePanelOnHome() {
    return Prefs::instance().boolean(QStringLiteral("hide_people_panel_on_home"), false);
}
bool loadSavedHideGroupChatCardOnHome() {
    return Prefs::instance().boolean(kHideGroupChatCard, false);
}

// The variable is updated along with the store, because onVisibleChatsChanged compares against it
// and later slot counts are worked out from it.
void saveLastVisibleChatCount(qint64 count) {
    preloadedLastVisibleChatCount = count;
    Prefs::instance().setInteger(QStringLiteral("home_last_visible_chat_count"), count);
}

void setPreloadedLastVisibleChatCount(qint64 count) {
    preloadedLastVisibleChatCount = count;
}

int preloadedHomeChatLoadingSlotCount() {
    if (preloadedLastVisibleChatCount < 0) return 2;
    // The clamp is done in 64 bits before narrowing, so a huge count cannot overflow the int. A
    // count of 0 gives 0 rows, 2 gives 2 and 7 gives 3; the unknown -1 was handled above.
    return int(std::clamp<qint64>(preloadedLastVisibleChatCount, 0, 3));
}

void setPreloadedAppLayoutPreference(AppLayoutPreference preference) {
    preloadedLayout = preference;
}
void setPreloadedHidePeoplePanelOnHome(bool hidden) {
    preloadedHidePeoplePanel = hidden;
}
void setPreloadedHideGroupChatCardOnHome(bool hidden) {
    preloadedHideGroupChatCard = hidden;
}
void setPreloadedCompactIssuesOnHome(bool compact) {
    preloadedCompactIssues = compact;
}
bool preloadedCompactIssuesOnHome() {
    return preloadedCompactIssues;
}

HideGroupChatCardNotifier::HideGroupChatCardNotifier()
    : StateNotifier<bool>(preloadedHideGroupChatCard) {}

void HideGroupChatCardNotifier::setHidden(bool hidden) {
    setState(hidden);
    // Keeps the preloaded value in step, so a notifier created later in the same run starts from
    // the new choice and not from the one read at start-up.
    preloadedHideGroupChatCard = hidden;
    Prefs::instance().setBool(kHideGroupChatCard, hidden);
    Prefs::instance().sync();
}

// The base class starts from the preloaded count, which is 2 rows when none is known. Only in that
// case, and with a database, is the snapshot counted in the background.
HomeChatLoadingSlotCountNotifier::HomeChatLoadingSlotCountNotifier(LocalDb* db)
    : StateNotifier<int>(preloadedHomeChatLoadingSlotCount()) {
    if (preloadedLastVisibleChatCount < 0 && db)
        fireAndForget(hydrate(db), QStringLiteral("home placeholder count"));
}

void HomeChatLoadingSlotCountNotifier::onVisibleChatsChanged(qint64 count) {
    // An unchanged count skips the write to the store, but the state is still set. Going from 5 to
    // 8 chats saves 8 while the state stays at 3.
    if (count != preloadedLastVisibleChatCount) saveLastVisibleChatCount(count);
    setState(int(std::clamp<qint64>(count, 0, 3)));
}

// Counts the snapshot's conversations that are not hidden, then saves the full number and shows
// the clamped one. With five entries of which one is hidden, it saves 4 and shows 3.
QCoro::Task<void> HomeChatLoadingSlotCountNotifier::hydrate(LocalDb* db) {
    QPointer<QObject> self(this);
    auto initializing = db->init();
    co_await initializing;
    auto loading = db->loadSnapshot(QStringLiteral("conversations"));
    const std::optional<QJsonArray> snapshot = co_await loading;
    // The notifier may have been destroyed during the waits, so this check must come before
    // setState. Without a snapshot nothing is saved, and the count stays unknown.
    if (!self || !snapshot) co_return;
    qint64 visible = 0;
    for (const auto& entry : *snapshot) {
        // An entry without the flag, or with a value that is not a boolean, counts as visible.
        if (entry.toObject().value(QStringLiteral("hiddenFromChats")).toBool(false) != true)
            ++visible;
    }
    saveLastVisibleChatCount(visible);
    setState(int(std::clamp<qint64>(visible, 0, 3)));
}

const Provider<AppLayoutPreferenceNotifier> appLayoutPreferenceProvider{[](ProviderContainer&) {
    return std::make_unique<AppLayoutPreferenceNotifier>(preloadedLayout);
}};

const Provider<HidePeoplePanelNotifier> hidePeoplePanelOnHomeProvider{[](ProviderContainer&) {
    return std::make_unique<HidePeoplePanelNotifier>(preloadedHidePeoplePanel);
}};

const Provider<HideGroupChatCardNotifier> hideGroupChatCardOnHomeProvider{
    [](ProviderContainer&) { return std::make_unique<HideGroupChatCardNotifier>(); }};

const Provider<StateNotifier<bool>> effectiveCompactIssuesOnHomeProvider{
    [](ProviderContainer&) { return std::make_unique<StateNotifier<bool>>(false); }};

const Provider<HomeChatLoadingSlotCountNotifier> homeChatLoadingSlotCountProvider{
    [](ProviderContainer& c) {
        return std::make_unique<HomeChatLoadingSlotCountNotifier>(&c.read(localDbProvider));
    }};
