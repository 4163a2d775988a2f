// The order every list of people uses.

#include "widgets/people/person_tile.h"

#include <gtest/gtest.h>

namespace {

// Checks whom sortedActivePeople keeps and in which order, on users built by person(), whose
// defaults give an active, offline human.
AppUser person(const char* id, const char* name, bool bot = false, bool online = false,
               bool active = true) {
    AppUser u;
    u.id = id;
    u.displayName = name;
    u.isBot = bot;
    u.online = online;
    u.isActive = active;
    return u;
}

TEST(SortedActivePeople, BotsThenOnlineThenNameInCodeUnitOrder) {
    const QList<AppUser> users = {
        person("me", "Me", false, true),
        person("adam", "adam"),
        person("zoe", "Zoe"),
        person("gone", "Gone", false, true, false),
        person("bot", "Helper", true),
        person("on", "Online Olga", false, true),
    };
    QStringList ids;
    for (const AppUser& u : sortedActivePeople(users, "me")) ids << u.id;
    // "me" is left out as the viewer and "gone" as inactive, though both are online. The bot leads
    // although offline. "Zoe" precedes "adam" because Z (0x5A) is a smaller code unit than a
    // (0x61).
    EXPECT_EQ(ids, (QStringList{"bot", "on", "zoe", "adam"}));
}

TEST(SortedActivePeople, NobodyLeftGivesAnEmptyList) {
    EXPECT_TRUE(sortedActivePeople({person("me", "Me")}, "me").isEmpty());
    EXPECT_TRUE(sortedActivePeople({person("x", "X", false, false, false)}, "me").isEmpty());
}

}  // namespace
