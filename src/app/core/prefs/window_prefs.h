#pragma once
// Saved desktop window bounds and the small home/layout preferences that the
// start-up preload reads once.

#include "core/base/providers.h"

#include <QPointF>
#include <QSizeF>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <optional>

class WindowManager;

struct WindowBounds {
    QSizeF size;
    QPointF position;
    bool maximized = false;
    bool operator==(const WindowBounds&) const = default;
};

class WindowPrefs {
public:
    static constexpr QSizeF kDefaultSize{1120, 780};
    static constexpr QSizeF kMinimumSize{420, 640};

    // None unless both width and height were saved; the size is clamped.
    static std::optional<WindowBounds> load();
    static void applySavedOrDefault(WindowManager& window,
                                    const std::optional<WindowBounds>& saved);
    // Never fails; a maximised window keeps the last normal bounds.
    static void save(const WindowManager& window);

    // One save 400 ms after the last call of a burst (moves, resizes).
    explicit WindowPrefs(const WindowManager& window);
    void saveDebounced();
    QTimer& debounceTimer() { return m_timer; }

private:
    const WindowManager& m_window;
    QTimer m_timer;
};

enum class AppLayoutPreference { automatic, mobile, desktop };

AppLayoutPreference loadSavedAppLayoutPreference();
qint64 loadSavedLastVisibleChatCount();
bool loadSavedCompactIssuesOnHome();
bool loadSavedHidePeoplePanelOnHome();
bool loadSavedHideGroupChatCardOnHome();
void saveLastVisibleChatCount(qint64 count);
void setPreloadedLastVisibleChatCount(qint64 count);
// Placeholder chat rows while the list loads: 2 when never saved, else 0..3.
int preloadedHomeChatLoadingSlotCount();

// What the start-up preload read; the providers below start from these.
void setPreloadedAppLayoutPreference(AppLayoutPreference preference);
void setPreloadedHidePeoplePanelOnHome(bool hidden);
void setPreloadedHideGroupChatCardOnHome(bool hidden);
void setPreloadedCompactIssuesOnHome(bool compact);
// The saved flag; it has no effect (see effectiveCompactIssuesOnHomeProvider).
bool preloadedCompactIssuesOnHome();

// Settings without a setter keep their preloaded value for the run.
using AppLayoutPreferenceNotifier = StateNotifier<AppLayoutPreference>;
using HidePeoplePanelNotifier = StateNotifier<bool>;

class HideGroupChatCardNotifier : public StateNotifier<bool> {
public:
    HideGroupChatCardNotifier();
    // The state changes at once; then "hide_group_chat_card_on_home" is written.
    void setHidden(bool hidden);
};

// How many placeholder rows the home shows while its chat list loads (0..3):
// the last visible conversation count, or on a first run the local snapshot's.
class HomeChatLoadingSlotCountNotifier : public StateNotifier<int> {
public:
    // Without a saved count, the count of the local conversation snapshot is
    // loaded (not awaited) from `db`.
    explicit HomeChatLoadingSlotCountNotifier(class LocalDb* db);
    // The visible conversation list now holds `count` conversations.
    void onVisibleChatsChanged(qint64 count);

private:
    QCoro::Task<void> hydrate(class LocalDb* db);
};

extern const Provider<AppLayoutPreferenceNotifier> appLayoutPreferenceProvider;
extern const Provider<HidePeoplePanelNotifier> hidePeoplePanelOnHomeProvider;
extern const Provider<HideGroupChatCardNotifier> hideGroupChatCardOnHomeProvider;
// Always false: the home never shows its issues in the compact form.
extern const Provider<StateNotifier<bool>> effectiveCompactIssuesOnHomeProvider;
extern const Provider<HomeChatLoadingSlotCountNotifier> homeChatLoadingSlotCountProvider;
