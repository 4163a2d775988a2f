/*
 * Defines the sign-in screen's strings, each pair giving the English text first and the Hungarian
 * one second. The model picks one by the active language whenever a getter is called.
 */
#pragma once
// The sign-in screen's texts.

#include "l10n/text_pair.h"

namespace SetupTexts {
inline const TextPair tagline{"Messaging reimagined..", "Az üzenetküldés újragondolva.."};
inline const TextPair connecting{"Connecting to the server...", "Kapcsolódás a szerverhez…"};
inline const TextPair unreachable{"Can't reach the server", "Nem érhető el a szerver"};
inline const TextPair retry{"Retry", "Újra"};
// This text is English in both languages, unlike the others here.
inline const TextPair welcome = TextPair::englishOnly(
    "Welcome! You are the first user on this server. This account will become the "
    "administrator.");
inline const TextPair displayName{"Display name", "Megjelenített név"};
inline const TextPair email{"Email", "E-mail"};
inline const TextPair password{"Password", "Jelszó"};
inline const TextPair signIn{"Sign in", "Bejelentkezés"};
inline const TextPair createAdmin{"Create admin account", "Admin fiók létrehozása"};
inline const TextPair orUseEmail{"or use email and password", "vagy e-mail és jelszó"};
// Shown as an information toast when the unlock reports that biometrics are not enabled.
inline const TextPair biometricNotSetUp{"Biometric sign-in is not set up on this device",
                                        "A biometrikus bejelentkezés nincs beállítva ezen az "
                                        "eszközön"};
// Shown as an error toast when the unlock finds no vault, so it tells the user where to enable
// biometrics again.
inline const TextPair biometricVaultExpired{
    "Saved sign-in expired — enable biometrics again in Settings",
    "A mentett bejelentkezés lejárt — kapcsold be újra a biometriát a Beállításokban"};
// Replaces the general error text when a sign-in or registration fails with
// LocalDataUnavailableError.
inline const TextPair localDataUnavailable{
    "This device's saved chats can't be opened right now, so you were not signed in. Nothing "
    "was changed — please try again.",
    "Az eszközön mentett csevegések most nem nyithatók meg, ezért nem történt bejelentkezés. "
    "Semmi sem változott — kérlek, próbáld újra."};
}  // namespace SetupTexts
