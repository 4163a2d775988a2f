/*
 * Derives the location badge's visibility and text from the shared peek state each time they are
 * read, so nothing is cached here. Both subscriptions made in the constructor end in changed(),
 * after which the properties are read again.
 */
#include "widgets/weather/nivora_peek_badge.h"

#include "core/prefs/nivora_location_prefs.h"
#include "core/shell/localizations.h"
#include "l10n/text_pair.h"

namespace {
namespace PeekTexts {
const TextPair checking{"Nivora checking your location", "Nivora ellenőrzi a helyedet"};
const TextPair checkingPlace{"Nivora checking · %1", "Nivora ellenőrzi · %1"};
}  // namespace PeekTexts
}  // namespace

NivoraLocationPeekBadgeModel::NivoraLocationPeekBadgeModel(ProviderContainer& container,
                                                           QObject* parent)
    : QObject(parent), m_container(container) {
    container.read(nivoraLocationPeekProvider)
        .listen(this, [this](const NivoraLocationPeekState&, const NivoraLocationPeekState&) {
            emit changed();
        });
    // The text is localized, so a language switch has to announce a change even though the peek
    // state stays the same.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit changed(); });
}

bool NivoraLocationPeekBadgeModel::shown() const {
    const auto& state = m_container.read(nivoraLocationPeekProvider).state();
    return state.enabled && state.checking;
}

QString NivoraLocationPeekBadgeModel::text() const {
    const auto& state = m_container.read(nivoraLocationPeekProvider).state();
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const std::optional<QString> place =
        state.lastPeekPlace ? state.lastPeekPlace : state.placeLabel;
    // The pattern with %1 is used only when there is a place to fill in.
    if (!place) return l10n.text(PeekTexts::checking);
    return l10n.text(PeekTexts::checkingPlace).arg(*place);
}
