/*
 * Each line is put into one of four lists indexed by the category's enum value, and the lists that
 * got lines become the groups. Lines keep their incoming order within a group.
 */
#include "core/updates/changelog_groups.h"

#include <QRegularExpression>

#include <array>

QList<ChangelogGroup> parseChangelogGroups(const QStringList& lines) {
    static const QRegularExpression tagged(
        QStringLiteral("^\\[(feature|bugfix|improvement)\\]\\s+(.+)$"),
        QRegularExpression::CaseInsensitiveOption);
    std::array<QStringList, 4> byCategory;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        const QRegularExpressionMatch m = tagged.match(line);
        if (!m.hasMatch()) {
            byCategory[int(ChangelogCategory::other)] << line;
            continue;
        }
        const QString tag = m.captured(1).toLower();
        // The pattern lets only three tags through, so the last branch can only mean bugfix.
        const ChangelogCategory category =
            tag == QLatin1String("feature")       ? ChangelogCategory::feature
            : tag == QLatin1String("improvement") ? ChangelogCategory::improvement
                                                  : ChangelogCategory::bugfix;
        byCategory[int(category)] << m.captured(2).trimmed();
    }
    QList<ChangelogGroup> groups;
    // The array size and this bound both equal the number of enum values; a new category must
    // raise both.
    for (int i = 0; i < 4; ++i)
        if (!byCategory[i].isEmpty()) groups.append({ChangelogCategory(i), byCategory[i]});
    return groups;
}
