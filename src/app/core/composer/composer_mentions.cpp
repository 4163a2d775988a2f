/*
 * Handles mentions at two moments. While typing, the text before the caret is scanned back to an
 * "@", the word after it filters the members, and a picked user replaces that word. For a finished
 * text, each member's name is searched for behind an "@" instead, without regard to the caret.
 * Both paths shorten names through mentionFirstName, so what applyMention inserts is what
 * detectMentions finds.
 */
#include "core/composer/composer_mentions.h"

#include <QRegularExpression>
#include <QSet>

namespace {

bool isAsciiWord(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// Where the "@" of a mention being typed sits, or -1.
int typedMentionStart(const QString& text, int caret) {
    if (caret < 0 || caret > text.size()) return -1;
    // Walks back over the word: in "hi @an" with the caret at 6, i stops at 4 and the "@" at 3 is
    // returned. A bare "@" counts too and gives an empty word.
    int i = caret;
    while (i > 0 && isAsciiWord(text.at(i - 1))) --i;
    if (i > 0 && text.at(i - 1) == QLatin1Char('@')) return i - 1;
    return -1;
}

// Wider than isAsciiWord: names may hold letters of other scripts and combining marks, so "@Ann"
// is not found inside "@Anné".
bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

// "@" + name somewhere in the text, not followed by more of a name.
bool namesWhole(const QString& text, const QString& name) {
    if (name.isEmpty()) return false;
    const QString needle = QLatin1Char('@') + name;
    qsizetype from = 0;
    while ((from = text.indexOf(needle, from)) >= 0) {
        const qsizetype after = from + needle.size();
        if (after >= text.size() || !isNameCharacter(text.at(after))) return true;
        // A hit that runs on into a longer name does not end the search: in "@Anna @Ann" the
        // second one still counts for "Ann".
        from += 1;
    }
    return false;
}

const QRegularExpression& assistantHandlePattern() {
    // Something other than an ASCII word character must come before the "@", so the tail of an
    // e-mail address does not match.
    static const QRegularExpression re(QStringLiteral("(^|\\W)@nivora\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

QString mentionFirstName(const QString& displayName) {
    const qsizetype space = displayName.indexOf(QLatin1Char(' '));
    return space < 0 ? displayName : displayName.left(space);
}

std::optional<QString> typedMentionQuery(const QString& text, int caret) {
    const int at = typedMentionStart(text, caret);
    if (at < 0) return std::nullopt;
    return text.mid(at + 1, caret - at - 1).toLower();
}

QList<AppUser> mentionSuggestions(const QList<AppUser>& users, const MentionContext& context,
                                  const QString& text, int caret) {
    QList<AppUser> out;
    if (!context.isGroup) return out;
    const auto query = typedMentionQuery(text, caret);
    if (!query) return out;
    for (const AppUser& user : users) {
        if (user.id == context.myId || !context.members.contains(user.id)) continue;
        // Every name starts with the empty word, so a bare "@" offers the first five members.
        if (!user.displayName.toLower().startsWith(*query)) continue;
        out.append(user);
        if (out.size() == 5) break;
    }
    return out;
}

std::optional<ComposerTextValue> applyMention(const ComposerTextValue& value, const AppUser& user) {
    const int caret = value.base;
    const int at = typedMentionStart(value.text, caret);
    if (at < 0) return std::nullopt;
    const QString inserted =
        QLatin1Char('@') + mentionFirstName(user.displayName) + QLatin1Char(' ');
    QString text = value.text;
    text.replace(at, caret - at, inserted);
    // For "hi @an" and "Anna Lee", "@Anna " replaces positions 3 to 6 and the caret lands at 3 + 6
    // = 9.
    return ComposerTextValue::caretAt(text, at + int(inserted.size()));
}

QStringList detectMentions(const QString& text, const QList<AppUser>& users,
                           const MentionContext& context) {
    QStringList ids;
    if (!text.contains(QLatin1Char('@'))) return ids;
    const QSet<QString> members(context.members.cbegin(), context.members.cend());
    // The pattern runs at most once per call, when the first bot not already named comes up; later
    // bots reuse the answer.
    std::optional<bool> handleWritten;
    for (const AppUser& user : users) {
        if (user.id == context.myId || !members.contains(user.id)) continue;
        if (namesWhole(text, user.displayName) ||
            namesWhole(text, mentionFirstName(user.displayName))) {
            // The ids follow the user list's order, not the order in the text.
            ids << user.id;
            continue;
        }
        if (user.isBot) {
            if (!handleWritten) handleWritten = assistantHandlePattern().match(text).hasMatch();
            if (*handleWritten) ids << user.id;
        }
    }
    return ids;
}
