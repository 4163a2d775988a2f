/*
 * Presents the shared sticker packs as rows for a QML page and sends one edited label at a time to
 * the server. The model keeps no copy of the packs: state() and packs() read the provider on each
 * call, and the listener set in the constructor turns provider changes into changed(). saveLabel()
 * sends an answer through sendStickerLabel() only if it differs from the stored label. A
 * successful save starts a reload, whose result reaches the page through that same listener.
 */
#include "screens/settings/sticker_labels_screen.h"

#include "core/base/async.h"
#include "core/chat/conversations_notifier.h"
#include "core/diagnostics/admin_api.h"
#include "core/emoji/sticker_history.h"
#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"

#include <algorithm>

namespace {
const TextPair kLabelsTitle{"Sticker labels", "Matrica c\u00EDmk\u00E9k"};
const TextPair kLabelsFailed{"Could not load stickers",
                             "Nem siker\u00FClt bet\u00F6lteni a matric\u00E1kat"};
const TextPair kLabelsEmpty{
    "No sticker packs yet. Upload some in the Admin panel first.",
    "M\u00E9g nincs matrica csomag. T\u00F6lts fel n\u00E9h\u00E1nyat az Admin panelen."};
const TextPair kLabelsExplain{
    "Give each sticker a short meaning. Separate several meanings with commas (e.g. \"sleepy, "
    "bored\") \u2014 Nivora picks whichever fits the moment.",
    "Adj r\u00F6vid jelent\u00E9st minden matric\u00E1hoz. T\u00F6bb jelent\u00E9st vessz\u0151vel "
    "v\u00E1lassz el (pl. \u201E\u00E1lmos, unatkozik\u201D) \u2014 Nivora azt v\u00E1lasztja, ami "
    "illik a pillanathoz."};
const TextPair kLabelsPrompt{"Tap to add a meaning",
                             "Koppints a jelent\u00E9s hozz\u00E1ad\u00E1s\u00E1hoz"};
const TextPair kLabelsDialog{"Sticker meaning", "Matrica jelent\u00E9se"};
const TextPair kLabelsHint{"e.g. sleepy, bored", "pl. \u00E1lmos, unatkozik"};
const TextPair kLabelsHelper{
    "Comma-separated meanings for the same sticker",
    "Vessz\u0151vel elv\u00E1lasztott jelent\u00E9sek ugyanahhoz a matric\u00E1hoz"};
const TextPair kLabelsCancel{"Cancel", "M\u00E9gse"};
const TextPair kLabelsClear{"Clear", "T\u00F6rl\u00E9s"};
const TextPair kLabelsSave{"Save", "Ment\u00E9s"};
// The label goes between these two halves, so each language brings its own quotation marks: Saved
// "sleepy" or Mentve: „sleepy”.
const TextPair kLabelsSavedBefore{"Saved \"", "Mentve: \u201E"};
const TextPair kLabelsSavedAfter{"\"", "\u201D"};
const TextPair kLabelsCleared{"Label cleared", "C\u00EDmke t\u00F6r\u00F6lve"};

// Empty on success, else the text for the error toast.
QCoro::Task<QString> sendStickerLabel(ApiClient* api, QString packId, QString file, QString label) {
    // The strings are taken by value because the coroutine may still be suspended after
    // saveLabel() has returned, when references to its arguments could dangle. The api pointer has
    // to outlive the request.
    try {
        auto saving = AdminApi::saveStickerLabel(api, packId, file, label);
        co_await std::move(saving);
        co_return QString();
    } catch (const std::exception& e) {
        // The exception becomes a return value, so the continuation in saveLabel() runs for a
        // failed request too. The text has to be non-empty, since an empty one means success
        // there.
        co_return apiErrorMessage(e);
    }
}
}  // namespace

StickerLabelsScreenModel::StickerLabelsScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container) {
    // A language switch touches only texts(), and a change of the packs touches only state() and
    // packs(), hence two separate signals.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
    container.read(stickerPacksProvider).listen(this, [this](const auto&, const auto&) {
        emit changed();
    });
}

QVariantMap StickerLabelsScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return {{"title", l10n.text(kLabelsTitle)},   {"failed", l10n.text(kLabelsFailed)},
            {"empty", l10n.text(kLabelsEmpty)},   {"explain", l10n.text(kLabelsExplain)},
            {"prompt", l10n.text(kLabelsPrompt)}, {"dialog", l10n.text(kLabelsDialog)},
            {"hint", l10n.text(kLabelsHint)},     {"helper", l10n.text(kLabelsHelper)},
            {"cancel", l10n.text(kLabelsCancel)}, {"clear", l10n.text(kLabelsClear)},
            {"save", l10n.text(kLabelsSave)}};
}

QString StickerLabelsScreenModel::state() const {
    const auto& packs = m_container.read(stickerPacksProvider).state();
    // Loading is tested first, so it wins even when the provider still holds packs or an error.
    if (packs.isLoading()) return QStringLiteral("loading");
    // An error counts as failed only when there are no packs to show; with older packs at hand the
    // page stays on "data" or "empty".
    if (packs.hasError() && !packs.hasValue()) return QStringLiteral("failed");
    if (!packs.hasValue()) return QStringLiteral("loading");
    // Only the number of packs matters here: a single pack without stickers still gives "data".
    return packs.value->isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QVariantList StickerLabelsScreenModel::packs() const {
    const auto& state = m_container.read(stickerPacksProvider).state();
    QVariantList packs;
    if (!state.value) return packs;
    for (const StickerPack& pack : *state.value) {
        // Sorting needs a list of its own, as the provider's state is const and shared. The stable
        // sort leaves stickers that compare equal in the order they came.
        QList<StickerRef> stickers = pack.stickers;
        std::stable_sort(
            stickers.begin(), stickers.end(),
            [](const StickerRef& a, const StickerRef& b) { return compareStickers(a, b) < 0; });
        QVariantList rows;
        for (const StickerRef& s : stickers) {
            // A missing label and an empty one look the same to the page: label is "" and labelled
            // is false.
            const QString label = s.label.value_or(QString());
            rows.append(QVariantMap{{"packId", pack.id},
                                    {"file", s.file},
                                    {"url", s.url},
                                    {"label", label},
                                    {"labelled", !label.isEmpty()}});
        }
        packs.append(QVariantMap{{"name", pack.name}, {"stickers", rows}});
    }
    return packs;
}

QString StickerLabelsScreenModel::currentLabel(const QString& packId, const QString& file) const {
    // Reads the state at the time of saving, not at the time the dialog opened. An unknown sticker
    // gives the same empty text as an unlabelled one, so an empty answer for either sends nothing.
    const auto& state = m_container.read(stickerPacksProvider).state();
    if (!state.value) return {};
    for (const StickerPack& pack : *state.value)
        for (const StickerRef& s : pack.stickers)
            if (s.packId == packId && s.file == file) return s.label.value_or(QString());
    return {};
}

void StickerLabelsScreenModel::saveLabel(const QString& packId, const QString& file,
                                         const QString& answer) {
    const QString label = answer.trimmed();
    // With "sleepy" stored, the answer " sleepy " is trimmed to the same text and no request is
    // made. saveFinished() is then emitted before this method returns.
    if (label == currentLabel(packId, file)) {
        emit saveFinished();
        return;
    }
    // Passing this as the context ties the callback to the model: it does not run once the model
    // is destroyed.
    QCoro::connect(sendStickerLabel(&m_container.read(apiProvider), packId, file, label), this,
                   [this, label](QString error) {
                       const auto& l10n = m_container.read(appLocalizationsProvider);
                       AppToast& toast = m_container.read(appToastProvider);
                       if (!error.isEmpty()) {
                           toast.error(error);
                       } else {
                           // The reload is not awaited, so the toast and saveFinished() do not
                           // wait for the new packs. After a failure there is no reload, because
                           // the stored label has not changed.
                           fireAndForget(m_container.read(stickerPacksProvider).reload(),
                                         QStringLiteral("sticker packs reload after a label"));
                           toast.success(label.isEmpty() ? l10n.text(kLabelsCleared)
                                                         : l10n.text(kLabelsSavedBefore) + label +
                                                               l10n.text(kLabelsSavedAfter));
                       }
                       emit saveFinished();
                   });
}

namespace {
const PageRegistration stickerLabelsPage{
    {QStringLiteral("StickerLabelsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/StickerLabelsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         // The model is created without a parent, so the caller of the factory has to take care of
         // its lifetime.
         return new StickerLabelsScreenModel(c);
     }}};
}  // namespace
