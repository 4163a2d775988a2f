#pragma once
// A release's changelog lines sorted into what they are: features,
// improvements, bug fixes and the rest, for the update screen.

#include <QList>
#include <QString>
#include <QStringList>

enum class ChangelogCategory { feature, improvement, bugfix, other };

struct ChangelogGroup {
    ChangelogCategory category = ChangelogCategory::other;
    QStringList lines;
    bool operator==(const ChangelogGroup&) const = default;
};

// "[Feature] Dark mode" goes to the features (any case, white space after the
// bracket); an untagged line goes to `other`; empty lines are dropped. One
// group per category that has lines, in the enumeration's order.
QList<ChangelogGroup> parseChangelogGroups(const QStringList& lines);
