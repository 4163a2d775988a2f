// Mentions with 1,000 users in a group of all of them: the suggestions while
// an "@" word is typed, and the users a sent text names.

#include "core/composer/composer_mentions.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

// The running number makes each display name unique, while first names repeat every 10 users and
// family names every 37: user 998 is "Hanna998 Family36". Users 0, 250, 500 and 750 are bots.
QList<AppUser> household() {
    static const QStringList first = {"Anna", "Andrew", "Bence", "Csilla", "Dora",
                                      "Erik", "Flora",  "Gabor", "Hanna",  "Ivan"};
    QList<AppUser> users;
    for (int i = 0; i < 1000; ++i) {
        AppUser u;
        u.id = QStringLiteral("u-%1").arg(i);
        u.displayName = first[i % first.size()] + QStringLiteral("%1 Family%2").arg(i).arg(i % 37);
        u.isBot = i % 250 == 0;
        users.append(u);
    }
    return users;
}

// Needs at least one user, since first() on an empty list is invalid. The first user's id is also
// among the members.
MentionContext groupOf(const QList<AppUser>& users) {
    MentionContext context{true, users.first().id, {}};
    for (const AppUser& u : users) context.members << u.id;
    return context;
}

void BM_SuggestionsWhileTyping(benchmark::State& state) {
    const QList<AppUser> users = household();
    const MentionContext context = groupOf(users);
    // The text ends in the unfinished word and the caret is passed as its length, right behind
    // "@an". Of the 1000 display names, 200 begin with "An" (Anna and Andrew).
    const QString text = QStringLiteral("see you at the station @an");
    for (auto _ : state)
        benchmark::DoNotOptimize(mentionSuggestions(users, context, text, int(text.size())));
    state.SetLabel("1000 users, query \"an\"");
}

void BM_DetectMentionsOfASentText(benchmark::State& state) {
    const QList<AppUser> users = household();
    const MentionContext context = groupOf(users);
    // Mixes a full display name (user 2), first words alone (users 4, 998 and 10) and "@nivora",
    // which matches no display name in the list.
    const QString text = QStringLiteral(
        "@Bence2 Family2 and @Dora4, bring the tickets; @Hanna998 asked whether @nivora can book "
        "a table for everyone. @Anna10 said the train leaves at 8:10 from platform 4 tomorrow.");
    // Declared outside the loop because the label reports how many users the last pass found.
    QStringList found;
    for (auto _ : state) {
        found = detectMentions(text, users, context);
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(QStringLiteral("1000 users, %1 chars, %2 named")
                       .arg(text.size())
                       .arg(found.size())
                       .toStdString());
}

}  // namespace

BENCHMARK(BM_SuggestionsWhileTyping)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DetectMentionsOfASentText)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
