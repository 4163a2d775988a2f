/*
 * Supplies the notifier through which lifecycle changes reach listening screens.
 */
#include "core/shell/app_lifecycle.h"

const Provider<AppLifecycleNotifier> appLifecycleProvider{
    [](ProviderContainer&) { return std::make_unique<AppLifecycleNotifier>(); }};
