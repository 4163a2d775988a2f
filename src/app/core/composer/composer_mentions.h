#pragma once
// Mentions in group conversations: suggestions while an "@" word is typed,
// putting a picked name in, and the users a sent text mentions.

#include "core/composer/composer_value.h"
#include "models/app_user.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The word typed after an "@" that ends right at the caret ("@(\w*)$" on the
// text before it, ASCII word characters), in lower case; none otherwise.
std::optional<QString> typedMentionQuery(const QString& text, int caret);

struct MentionContext {
    bool isGroup = false;
    QString myId;
    QStringList members;
};

// Up to five members other than me whose display name, in lower case, starts
// with the typed word, in the user list's order. None outside a group.
QList<AppUser> mentionSuggestions(const QList<AppUser>& users, const MentionContext& context,
                                  const QString& text, int caret);

// Replaces the typed "@word" before the caret by "@" + the user's first name
// and a space, with the caret after it; none when no mention is being typed.
std::optional<ComposerTextValue> applyMention(const ComposerTextValue& value, const AppUser& user);

// The ids of the members other than me that the text names: "@" + the whole
// display name or its first word, followed by a character that is not a
// letter, digit or underscore (or by the end), case-sensitive; and the bots
// among the members when the assistant's handle is written.
QStringList detectMentions(const QString& text, const QList<AppUser>& users,
                           const MentionContext& context);

// The first name: the display name up to its first space.
QString mentionFirstName(const QString& displayName);
