#pragma once
// Where the user was: the home tab, the conversation open in the split layout
// and the open settings-area pages. Saved whenever the app leaves the
// foreground or the window closes; reopened once after start-up when "Open
// last tab on start" is on.

#include "core/base/providers.h"

#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct SessionPosition {
    int homeTab = 0;
    std::optional<QString> conversationId;
    bool operator==(const SessionPosition&) const = default;
};

// Writes "last_home_tab", then "last_conversation_id" (trimmed; removed when
// empty), then "last_route_stack" (removed when empty).
void saveSessionPosition(const std::optional<QString>& conversationId, int homeTab,
                         const QStringList& routeNames);
SessionPosition loadSavedSessionPosition();
QStringList loadSavedRouteStack();
bool loadSavedOpenLastTabOnStart();

// Whether content shared into the app must be handled before the position is
// reopened. Nothing is shared into the desktop client, so never.
bool incomingShareBlocksSessionRestore();

// Set by the start-up preload before the notifier is first read.
void setPreloadedOpenLastTabOnStart(bool enabled);

class OpenLastTabOnStartNotifier : public StateNotifier<bool> {
public:
    OpenLastTabOnStartNotifier();
    // The state changes at once; the store follows.
    void setEnabled(bool enabled);
};

// The home screen's position saver, if one is registered.
class SessionPositionSaverNotifier : public StateNotifier<std::function<void()>> {
public:
    void registerSaver(std::function<void()> saver) { setState(std::move(saver)); }
    void clear() { setState({}); }
    bool hasSaver() const { return static_cast<bool>(state()); }
    // Runs the saver; does nothing without one. Never throws.
    void invoke();
};

extern const Provider<OpenLastTabOnStartNotifier> openLastTabOnStartProvider;
extern const Provider<SessionPositionSaverNotifier> sessionPositionSaverProvider;

// The root view's lifecycle hook: leaving the foreground (inactive, hidden,
// suspended) saves the position; becoming active does not.
void saveSessionPositionOnLifecycle(ProviderContainer& container, Qt::ApplicationState state);
