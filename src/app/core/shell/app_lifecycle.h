#pragma once
// The application's lifecycle as screens react to it: the root view reports
// every change (window minimised, application hidden or suspended), screens
// listen. Starts resumed.
#include "core/base/providers.h"

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

class AppLifecycleNotifier : public StateNotifier<AppLifecycleState> {
public:
    AppLifecycleNotifier() : StateNotifier<AppLifecycleState>(AppLifecycleState::resumed) {}
    void set(AppLifecycleState state) {
        if (this->state() != state) setState(state);
    }
    // Paused, hidden, detached or inactive: the app is on its way out of view.
    bool closing() const { return state() != AppLifecycleState::resumed; }
};

extern const Provider<AppLifecycleNotifier> appLifecycleProvider;
