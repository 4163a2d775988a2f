/*
 * Supplies the shared chrome's texts from fixed English and Hungarian pairs. Each getter asks the
 * localisations for the language active at that moment and caches nothing, so after a switch it is
 * enough to emit one signal and let the readers ask again.
 */
#include "core/shell/shell_texts.h"

#include "core/shell/localizations.h"

namespace {
const TextPair kMinimise{"Minimise", "Kis méret"};
const TextPair kMaximise{"Maximise", "Teljes méret"};
const TextPair kRestore{"Restore", "Visszaállítás"};
const TextPair kClose{"Close", "Bezárás"};
const TextPair kChats{"Chats", "Csevegések"};
const TextPair kPeople{"People", "Emberek"};
const TextPair kSettings{"Settings", "Beállítások"};
const TextPair kSignOut{"Sign out", "Kijelentkezés"};
const TextPair kOffline{"You're offline — messages will send when you're back",
                        "Nincs kapcsolat — az üzenetek később mennek el"};
const TextPair kSessionEnded{"Your session has ended — sign in again",
                             "A munkameneted véget ért — jelentkezz be újra"};
// The button label that goes with kSessionEnded; the explanation is in that text, so this one
// stays short.
const TextPair kSignInAgain{"Sign in", "Bejelentkezés"};
}  // namespace

ShellTexts::ShellTexts(LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_l10n(l10n) {
    // This object is the connection's context, so the callback is dropped when it is destroyed.
    l10n.onSwitch(this, [this] { emit changed(); });
}

QString ShellTexts::minimise() const {
    return m_l10n.text(kMinimise);
}
QString ShellTexts::maximise() const {
    return m_l10n.text(kMaximise);
}
QString ShellTexts::restore() const {
    return m_l10n.text(kRestore);
}
QString ShellTexts::close() const {
    return m_l10n.text(kClose);
}
QString ShellTexts::chats() const {
    return m_l10n.text(kChats);
}
QString ShellTexts::people() const {
    return m_l10n.text(kPeople);
}
QString ShellTexts::settings() const {
    return m_l10n.text(kSettings);
}
QString ShellTexts::signOut() const {
    return m_l10n.text(kSignOut);
}
QString ShellTexts::offline() const {
    return m_l10n.text(kOffline);
}
QString ShellTexts::sessionEnded() const {
    return m_l10n.text(kSessionEnded);
}
QString ShellTexts::signInAgain() const {
    return m_l10n.text(kSignInAgain);
}

const Provider<ShellTexts> shellTextsProvider{[](ProviderContainer& c) {
    // Takes the localisations from the same container, so these texts follow that container's
    // language.
    return std::make_unique<ShellTexts>(c.read(appLocalizationsProvider));
}};
