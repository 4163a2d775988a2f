/*
 * Keeps which of the two identities is in use and saves changes to it. The notifier takes its
 * first value from the preloaded index in its constructor only, so preloadAppIdentityIndex has to
 * run before the provider creates it.
 */
#include "core/shell/app_identity.h"

#include "core/base/prefs.h"

#include <algorithm>

namespace {
const QString kIdentityKey = QStringLiteral("app_identity_index");
int preloadedIndex = 0;
}  // namespace

const QList<AppIdentityOption>& appIdentityOptions() {
    static const QList<AppIdentityOption> options = {
        {0, QStringLiteral("Quillo"), QStringLiteral("assets/icon/app_icon.png")},
        {1, QStringLiteral("QL"), QStringLiteral("assets/icon/cat2.png")},
    };
    return options;
}

int loadSavedIdentityIndex() {
    Prefs& prefs = Prefs::instance();
    const auto stored = prefs.integer(kIdentityKey);
    // Any stored value except 0 counts as 1: a stored 5 or -3 is rewritten as 1, a missing one as
    // 0.
    const int result = (!stored || *stored == 0) ? 0 : 1;
    if (!stored || *stored != result) prefs.setInteger(kIdentityKey, result);
    return result;
}

void preloadAppIdentityIndex(int index) {
    // The clamp keeps the index valid for the two-entry list, which the constructor reads with
    // at().
    preloadedIndex = std::clamp(index, 0, 1);
}
int preloadedAppIdentityIndex() {
    return preloadedIndex;
}

AppIdentityNotifier::AppIdentityNotifier()
    : StateNotifier<AppIdentityOption>(appIdentityOptions().at(preloadedIndex)) {}

void AppIdentityNotifier::select(const AppIdentityOption& option) {
    setState(option);
    Prefs::instance().setInteger(kIdentityKey, option.index);
}

const Provider<AppIdentityNotifier> appIdentityProvider{
    [](ProviderContainer&) { return std::make_unique<AppIdentityNotifier>(); }};
