#pragma once
// Saved desktop window bounds and the small home/layout preferences that the
// start-up preload reads once.

#include <QPointF>
#include <QSizeF>
#include <QTimer>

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
