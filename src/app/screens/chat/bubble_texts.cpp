/*
 * Looks up wording and locale name in the notifier at call time, and turns a language switch into
 * textsChanged.
 */
#include "screens/chat/bubble_texts.h"

#include "core/shell/localizations.h"

BubbleTexts::BubbleTexts(LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
}

QString BubbleTexts::text(const TextPair& pair) const {
    return m_l10n.text(pair);
}

QString BubbleTexts::localeName() const {
    return m_l10n.state()->localeName();
}
