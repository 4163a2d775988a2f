/*
 * Finds video and title ids in message text and cuts their links out, using the same pattern for
 * both jobs so that extracting and stripping agree. A pattern is compiled on first use and
 * captures the id in group 1, which the shared collector reads. One white-space class ends the
 * links and defines the runs that are collapsed.
 */
#include "core/link_preview/video_link_patterns.h"

#include <QSet>

namespace {

QStringList collectIds(const QRegularExpression& pattern, const QString& text, bool lowerCase) {
    QStringList ids;
    if (text.isEmpty()) return ids;
    QSet<QString> seen;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        QString id = it.next().captured(1);
        // The title pattern ignores case, so TT1234567 and tt1234567 both match; folding before
        // the duplicate check makes them one id.
        if (lowerCase) id = id.toLower();
        if (seen.contains(id)) continue;
        seen.insert(id);
        ids.append(id);
    }
    return ids;
}

QString stripMatches(const QRegularExpression& pattern, const QString& text) {
    if (text.isEmpty()) return QString();
    QString out = text;
    // Cutting a link from between two spaces leaves both behind, hence the collapse afterwards.
    out.remove(pattern);
    return collapseWhitespace(out);
}

}  // namespace

QString linkWhitespaceClass() {
    return QStringLiteral(
        "\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
        "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}");
}

const QRegularExpression& youtubeLinkPattern() {
    // One arg() call fills both %1 places. The repeated parameter group lets v= follow other
    // parameters, as in watch?t=5&v=, and the tail swallows whatever comes after the 11 captured
    // characters.
    static const QRegularExpression re(
        QStringLiteral("https?://(?:(?:www\\.)?youtube\\.com/"
                       "(?:watch\\?(?:[^&%1]+&)*v=|embed/|shorts/|live/)|youtu\\.be/)"
                       "([A-Za-z0-9_-]{11})[^%1]*")
            .arg(linkWhitespaceClass()),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList extractYoutubeIds(const QString& text) {
    return collectIds(youtubeLinkPattern(), text, false);
}

QString stripYoutubeLinks(const QString& text) {
    return stripMatches(youtubeLinkPattern(), text);
}

const QRegularExpression& imdbLinkPattern() {
    static const QRegularExpression re(
        QStringLiteral("https?://(?:www\\.)?imdb\\.com/title/(tt[0-9]{7,})[^%1]*")
            .arg(linkWhitespaceClass()),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

QStringList extractImdbIds(const QString& text) {
    return collectIds(imdbLinkPattern(), text, true);
}

QString stripImdbLinks(const QString& text) {
    return stripMatches(imdbLinkPattern(), text);
}

QString collapseWhitespace(const QString& text) {
    static const QRegularExpression runs(QStringLiteral("[%1]{2,}").arg(linkWhitespaceClass()));
    QString out = text;
    out.replace(runs, QStringLiteral(" "));
    return out.trimmed();
}
