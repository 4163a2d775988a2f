/*
 * Loads and changes a server-kept setting, the weekly health summary's pro flag. loadIfNeeded()
 * fetches it at most once for a founder, while setWeeklyHealthSummaryPro() shows a new value at
 * once and takes it back if the server refuses. Both share an alive flag with the destructor, so
 * an answer that comes too late changes nothing.
 */
#include "core/prefs/nivora_settings_prefs.h"

#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/session/session.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcPersonaSettings, "quillo.persona.settings")

namespace {
const QString kNivoraSettingsPath = QStringLiteral("/api/nivora/settings");
}  // namespace

const Provider<NivoraSettingsNotifier> nivoraSettingsProvider{
    [](ProviderContainer& c) { return std::make_unique<NivoraSettingsNotifier>(c); }};

NivoraSettingsNotifier::NivoraSettingsNotifier(ProviderContainer& container)
    : m_container(container) {}

NivoraSettingsNotifier::~NivoraSettingsNotifier() {
    *m_alive = false;
}

QCoro::Task<void> NivoraSettingsNotifier::loadIfNeeded() {
    // `loading` is set before the first await, so a second call during the request ends here.
    if (state().loaded || state().loading) co_return;
    const auto& me = m_container.read(sessionProvider).state().me;
    // Leaves `loaded` false, so a later call can still load once a founder is signed in.
    if (!me || !me->isFounder) co_return;
    auto alive = m_alive;
    auto next = state();
    next.loading = true;
    setState(next);
    try {
        auto request = m_container.read(apiProvider).get(kNivoraSettingsPath);
        const ApiResponse response = co_await std::move(request);
        if (!*alive) co_return;
        const JsonNode body = response.json();
        if (!body.isObject()) throw std::runtime_error("the settings are not an object");
        // A missing or null value counts as true; any other type than a bool is treated as a
        // failed load.
        bool pro = true;
        if (const JsonNode* value = body.find(u"weeklyHealthSummaryPro");
            value && !value->isNull()) {
            if (!value->isBool())
                throw std::runtime_error("\"weeklyHealthSummaryPro\" is not a yes/no value");
            pro = value->toBool();
        }
        setState({true, false, pro});
    } catch (const std::exception& e) {
        if (!*alive) co_return;
        qCDebug(lcPersonaSettings).noquote() << "Nivora settings load failed:" << e.what();
        auto failed = state();
        // A failed load counts as loaded too, so later calls do not repeat the request; the flag
        // keeps the value it had.
        failed.loaded = true;
        failed.loading = false;
        setState(failed);
    }
}

QCoro::Task<void> NivoraSettingsNotifier::setWeeklyHealthSummaryPro(bool value) {
    auto alive = m_alive;
    // Kept for the undo, as the state already shows the new value while the request runs.
    const bool previous = state().weeklyHealthSummaryPro;
    auto next = state();
    next.weeklyHealthSummaryPro = value;
    setState(next);
    try {
        auto request =
            m_container.read(apiProvider)
                .patch(kNivoraSettingsPath, QJsonObject{{"weeklyHealthSummaryPro", value}});
        // The answer's body is not read: a request that succeeds confirms the value already shown.
        co_await std::move(request);
        if (!*alive) co_return;
        auto saved = state();
        saved.loaded = true;
        setState(saved);
    } catch (const ApiError& e) {
        if (!*alive) co_return;
        qCDebug(lcPersonaSettings).noquote() << "Nivora settings patch failed:" << e.what();
        // Starts from the present state and puts back only the flag, so changes to `loaded` or
        // `loading` made during the request survive.
        auto undone = state();
        undone.weeklyHealthSummaryPro = previous;
        setState(undone);
    }
}
