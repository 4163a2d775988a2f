#pragma once
// The two identities the client can present itself under (name and icon).

#include "core/base/providers.h"

#include <QList>
#include <QString>

struct AppIdentityOption {
    int index = 0;
    QString label;
    QString iconAsset;
    bool operator==(const AppIdentityOption&) const = default;
};

const QList<AppIdentityOption>& appIdentityOptions();

// 0 or 1; a missing or out-of-range stored value is normalised and written back.
int loadSavedIdentityIndex();
void preloadAppIdentityIndex(int index);
int preloadedAppIdentityIndex();

class AppIdentityNotifier : public StateNotifier<AppIdentityOption> {
public:
    AppIdentityNotifier();
    void select(const AppIdentityOption& option);
};

extern const Provider<AppIdentityNotifier> appIdentityProvider;
