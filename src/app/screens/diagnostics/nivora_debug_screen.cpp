/*
 * Loads the server's Nivora run logs and turns them into maps that QML shows as cards. The
 * coroutines at the top catch exceptions and hand back plain results, so the model's callbacks
 * deal with values only. A refresh sets the state to loading, and its outcome then sets data,
 * empty or failed; a serial number drops answers that a newer refresh has overtaken. A successful
 * clear runs a refresh to show the result. Cards are built when QML reads them, from the stored
 * logs and the current language, so a language switch needs signals but no new request.
 */
#include "screens/diagnostics/nivora_debug_screen.h"

#include "core/diagnostics/diagnostics_api.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/shell/formatting.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"

namespace {
// In each pair the English text comes first and the Hungarian second.
const TextPair kNivTitle{"Nivora raw responses", "Nivora nyers v\u00E1laszok"};
const TextPair kNivEmpty1{"No Nivora activity logged yet.",
                          "M\u00E9g nincs napl\u00F3zott Nivora aktivit\u00E1s."};
const TextPair kNivEmpty2{"Send Nivora a message, then refresh.",
                          "K\u00FCldj \u00FCzenetet Nivor\u00E1nak, majd friss\u00EDts."};
const TextPair kNivClearTitle{"Clear logs?", "Napl\u00F3k t\u00F6rl\u00E9se?"};
const TextPair kNivClearBody{
    "Removes Nivora debug history on the server.",
    "T\u00F6rli az Nivora hibakeres\u00E9si el\u0151zm\u00E9nyeket a szerveren."};
const TextPair kNivCancel{"Cancel", "M\u00E9gse"};
const TextPair kNivClear{"Clear", "T\u00F6rl\u00E9s"};
const TextPair kNivRefresh{"Refresh", "Friss\u00EDt\u00E9s"};
const TextPair kNivOk = TextPair::englishOnly("OK");
const TextPair kNivFailed{"Failed", "Sikertelen"};
// nivoraStatusLabel() puts the skip reason in place of %1, so both languages must keep the
// placeholder.
const TextPair kNivSkipped{"Skipped (%1)", "Kihagyva (%1)"};
const TextPair kNivInProgress{"In progress\u2026", "Folyamatban\u2026"};
const TextPair kNivTrigger{"trigger", "kiv\u00E1lt\u00F3"};
const TextPair kNivConcurrent{"Concurrent \u2014 another reply was already running",
                              "P\u00E1rhuzamos \u2014 m\u00E1r futott egy m\u00E1sik v\u00E1lasz"};
const TextPair kNivTriggerType{"Trigger type", "Kiv\u00E1lt\u00F3 t\u00EDpus"};
const TextPair kNivMessageId{"Message id", "\u00DCzenet azonos\u00EDt\u00F3"};
const TextPair kNivRounds{"LLM rounds", "LLM k\u00F6r\u00F6k"};
const TextPair kNivTools{"Tools", "Eszk\u00F6z\u00F6k"};
const TextPair kNivError{"Error", "Hiba"};
const TextPair kNivRaw{"Raw response", "Nyers v\u00E1lasz"};
const TextPair kNivSent{"Sent to chat", "Elk\u00FCldve a cseveg\u00E9sbe"};
const TextPair kNivPhases{"Phases", "F\u00E1zisok"};

// A set logs means success, even when the list is empty. The error is filled only when logs is
// nullopt, which is how refresh() tells "empty" from "failed".
struct NivoraLoadOutcome {
    std::optional<QList<NivoraDebugLog>> logs;
    QString error;
};

// Failures become part of the result here, because the callback in refresh() receives a value and
// has no place to catch an exception.
QCoro::Task<NivoraLoadOutcome> fetchNivoraLogs(ApiClient* api) {
    try {
        // Kept as a local, the task lives in the coroutine frame for the whole wait.
        auto loading = DiagnosticsApi::nivoraDebugLogs(api);
        QList<NivoraDebugLog> logs = co_await std::move(loading);
        co_return NivoraLoadOutcome{std::move(logs), {}};
    } catch (const std::exception& e) {
        co_return NivoraLoadOutcome{std::nullopt, apiErrorMessage(e)};
    }
}

// Returns an empty string on success and the error message otherwise; clear() decides by that
// alone.
QCoro::Task<QString> clearNivoraLogs(ApiClient* api) {
    try {
        auto clearing = DiagnosticsApi::clearNivoraDebugLogs(api);
        co_await std::move(clearing);
        co_return QString();
    } catch (const std::exception& e) {
        co_return apiErrorMessage(e);
    }
}
}  // namespace

QString nivoraStatusLabel(const NivoraDebugLog& log, const LocalizationsNotifier& l10n) {
    if (log.status == QLatin1String("success")) return l10n.text(kNivOk);
    if (log.status == QLatin1String("error")) return l10n.text(kNivFailed);
    if (log.status == QLatin1String("skipped"))
        return l10n.text(kNivSkipped).arg(log.skipReason.value_or(QStringLiteral("?")));
    if (log.status == QLatin1String("in_progress")) return l10n.text(kNivInProgress);
    return log.status;
}

// Statuses without a colour of their own get grey, which matches nivoraStatusLabel() passing
// unknown ones through as they are.
QString nivoraStatusColor(const QString& status) {
    if (status == QLatin1String("success")) return QStringLiteral("#FF34C759");
    if (status == QLatin1String("error")) return QStringLiteral("#FFFF3B30");
    if (status == QLatin1String("skipped")) return QStringLiteral("#FFFF9500");
    if (status == QLatin1String("in_progress")) return QStringLiteral("#FF007AFF");
    return QStringLiteral("#FF8E8E93");
}

QVariantMap nivoraLogCard(const NivoraDebugLog& log, const LocalizationsNotifier& l10n,
                          const QTimeZone& zone) {
    const QString locale = l10n.texts().localeName();
    const QString time = formatSkeleton(log.at, QStringLiteral("MMMdHm"), locale, zone);
    // Milliseconds become seconds with one decimal: 1540 gives 1.54 and shows as "1.5s". The cast
    // to double keeps the fraction that an integer division would drop. A run without a duration
    // shows a dash.
    const QString duration =
        log.durationMs ? QString::number(double(*log.durationMs) / 1000, 'f', 1) + QLatin1Char('s')
                       : QStringLiteral("\u2014");
    const QString dot = QStringLiteral(" \u00B7 ");
    QVariantList rows;
    // Appends straight to rows, so the order of the calls below is the order on the card.
    const auto row = [&](const TextPair& label, const QString& value, bool error = false) {
        rows.append(QVariantMap{{"label", l10n.text(label)}, {"value", value}, {"error", error}});
    };
    row(kNivTriggerType, log.triggerType);
    row(kNivMessageId, log.triggerMessageId);
    // Tests whether a value is present and not whether it is zero, so a run with 0 rounds still
    // gets its row.
    if (log.toolRounds) row(kNivRounds, QString::number(*log.toolRounds));
    if (!log.toolsUsed.isEmpty()) row(kNivTools, log.toolsUsed.join(QStringLiteral(", ")));
    if (log.error) row(kNivError, *log.error, true);
    QStringList phases;
    for (const NivoraDebugPhase& phase : log.phases) {
        QString line = formatSkeleton(phase.at, QStringLiteral("Hms"), locale, zone) +
                       QStringLiteral("  ") + phase.label;
        if (phase.detail) line += QStringLiteral(" \u2014 ") + *phase.detail;
        phases.append(line);
    }
    // Both sides are optionals, so the raw reply also counts as different when nothing was sent.
    // Raw "Hi" with sent "Hi" hides it; raw "Hi" with no sent reply shows it.
    const bool showRaw = log.rawAssistant && log.rawAssistant != log.replySent;
    // The keys are the names QML reads, so renaming one breaks the card without a compile error.
    // hasSent is there because sent is an empty string both for no reply and for an empty one.
    return {{"id", log.id},
            {"label", nivoraStatusLabel(log, l10n)},
            {"color", nivoraStatusColor(log.status)},
            {"subtitle", time + dot + duration + dot + l10n.text(kNivTrigger) +
                             QStringLiteral(": ") + log.triggerPreview},
            {"concurrent", log.concurrent},
            {"rows", rows},
            {"raw", showRaw ? *log.rawAssistant : QString()},
            {"hasSent", log.replySent.has_value()},
            {"sent", log.replySent.value_or(QString())},
            {"phases", phases}};
}

NivoraDebugScreenModel::NivoraDebugScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // Two signals are needed: textsChanged renews the fixed texts, and changed makes QML read
    // logs() again, which rebuilds the cards in the new language.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit changed();
    });
    // Starts the first load, so a new model is in the loading state at once.
    refresh();
}

QVariantMap NivoraDebugScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{"title", l10n.text(kNivTitle)},
            {"empty1", l10n.text(kNivEmpty1)},
            {"empty2", l10n.text(kNivEmpty2)},
            {"clearTitle", l10n.text(kNivClearTitle)},
            {"clearBody", l10n.text(kNivClearBody)},
            {"cancel", l10n.text(kNivCancel)},
            {"clear", l10n.text(kNivClear)},
            {"refresh", l10n.text(kNivRefresh)},
            {"concurrent", l10n.text(kNivConcurrent)},
            {"raw", l10n.text(kNivRaw)},
            {"sent", l10n.text(kNivSent)},
            {"phases", l10n.text(kNivPhases)}};
}

// Builds every card anew on each read, so language and system time zone are those of the moment.
// The cost grows with the number of logs.
QVariantList NivoraDebugScreenModel::logs() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVariantList cards;
    for (const NivoraDebugLog& log : m_logs) cards.append(nivoraLogCard(log, l10n, zone));
    return cards;
}

void NivoraDebugScreenModel::refresh() {
    // Each load remembers its own number. If the constructor's load is 1 and the user refreshes,
    // m_serial becomes 2; a late answer to load 1 then finds 1 != 2 and is dropped without
    // touching the state or emitting refreshed(). The earlier logs stay in m_logs while loading.
    const int serial = ++m_serial;
    m_state = QStringLiteral("loading");
    emit changed();
    // Passing this as the context ties the callback to the model: if the page is closed before the
    // answer comes, the callback does not run on a destroyed object.
    QCoro::connect(fetchNivoraLogs(&m_container.read(apiProvider)), this,
                   [this, serial](NivoraLoadOutcome outcome) {
                       if (serial != m_serial) return;
                       if (outcome.logs) {
                           m_logs = std::move(*outcome.logs);
                           m_state =
                               m_logs.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
                       } else {
                           // A failed load also drops the earlier runs, so logs() does not return
                           // old cards beside the error.
                           m_logs.clear();
                           m_error = outcome.error;
                           m_state = QStringLiteral("failed");
                       }
                       emit changed();
                       emit refreshed();
                   });
}

// A failure only raises a toast and leaves the list and state alone. On success the reload is
// started but not awaited, so clearFinished() marks the end of the deletion; refreshed() marks the
// end of the load.
void NivoraDebugScreenModel::clear() {
    QCoro::connect(clearNivoraLogs(&m_container.read(apiProvider)), this, [this](QString error) {
        if (error.isEmpty())
            refresh();
        else
            m_container.read(appToastProvider).error(error);
        emit clearFinished();
    });
}

namespace {
// A namespace-scope object, constructed during static initialisation. Its factory gives the model
// no parent, so whoever calls it has to take ownership.
const PageRegistration nivoraDebugPage{
    {QStringLiteral("NivoraDebugScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/NivoraDebugScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new NivoraDebugScreenModel(c);
     }}};
}  // namespace
