/*
 * Turns the text of a downloaded page into preview fields. extractOgMeta builds one PageScan, an
 * index of tag, bracket and quote positions, and asks it for each field by walking a table of tag
 * forms in order of preference; the found value is trimmed, entity-decoded and, for the image,
 * made absolute. isChallengePage uses the same index for its title check. extractTiktokEmbedded
 * takes another path: it runs regular expressions over the raw page to pick JSON string values and
 * unescapes the description. PageScan keeps a reference to the page text, so that text must
 * outlive it.
 */
#include "core/link_preview/page_meta.h"

#include "core/link_preview/link_preview_quality.h"

#include <QUrl>

#include <algorithm>
#include <vector>

namespace {

// The tag patterns are matched by hand, not by regular expressions: their
// "[^>]+" runs backtrack over every later character of a tag that never
// closes, which made a crafted page of 900 KB take minutes. Each search here
// finds what the pattern's first match would capture, in time linear in the
// page (times a logarithm for looking up positions).

// The page in ASCII lower case (same length): every pattern ignores case.
QString asciiLower(const QString& text) {
    // Positions found in the result are used to cut values out of the original page, so both must
    // have equal length. QString::toLower would not guarantee that, since some non-ASCII letters
    // grow when lowered.
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z') c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// Start positions of every occurrence of `needle`, in order.
std::vector<qsizetype> occurrences(const QString& text, const QString& needle) {
    // Stepping by one character keeps the list ascending, which the binary searches in firstFrom
    // and meta depend on.
    std::vector<qsizetype> out;
    for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + 1))
        out.push_back(at);
    return out;
}

std::vector<qsizetype> positionsOf(const QString& text, QChar c) {
    std::vector<qsizetype> out;
    const QChar* data = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (data[i] == c) out.push_back(i);
    return out;
}

// The first position in `sorted` at or after `from`, or -1.
qsizetype firstFrom(const std::vector<qsizetype>& sorted, qsizetype from) {
    // Needs an ascending list. With {4, 9, 15}, a start of 9 gives 9, a start of 10 gives 15 and a
    // start of 16 gives -1.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), from);
    return it == sorted.end() ? -1 : *it;
}

// The page, prepared once for all the patterns.
class PageScan {
public:
    // Tag names are searched in the lowered copy and single characters in the original; the
    // positions are interchangeable because the two have the same length.
    explicit PageScan(const QString& html)
        : m_html(html)
        , m_lower(asciiLower(html))
        , m_metas(occurrences(m_lower, QStringLiteral("<meta")))
        , m_closers(positionsOf(html, QLatin1Char('>')))
        , m_openers(positionsOf(html, QLatin1Char('<')))
        , m_double(positionsOf(html, QLatin1Char('"')))
        , m_single(positionsOf(html, QLatin1Char('\''))) {}

    // What `<meta[^>]+KEY[^>]+content="([^"]+)"` (attribute first) or
    // `<meta[^>]+content="([^"]+)"[^>]+KEY` (content first) captures at its
    // first match, KEY being attribute="key" in the same quotes.
    std::optional<QString> meta(const char* attribute, const char* key, bool contentFirst,
                                QChar quote) const {
        const QString q(quote);
        // The key is lowered because it is searched for in m_lower. The closing quote is part of
        // the text, so a search for og:image does not stop at og:image:secure_url.
        const QString keyPart = QLatin1String(attribute) + QLatin1Char('=') + q +
                                QString::fromLatin1(key).toLower() + q;
        const QString contentPart = QStringLiteral("content=") + q;
        const std::vector<qsizetype> keys = occurrences(m_lower, keyPart);
        const std::vector<qsizetype> contents = occurrences(m_lower, contentPart);
        const std::vector<qsizetype>& quotes = quote == QLatin1Char('"') ? m_double : m_single;
        const qsizetype size = m_html.size();
        // End of the tag handled last; -1 lets the first tag through.
        qsizetype regionEnd = -1;
        for (const qsizetype meta : m_metas) {
            // A "<meta" inside the tag of an earlier one can match only where
            // that one already did not.
            if (meta < regionEnd) continue;
            const qsizetype closer = firstFrom(m_closers, meta);
            // Without a '>' the region reaches the end of the page, so every later "<meta" is
            // skipped and the unclosed tag is examined once.
            regionEnd = closer < 0 ? size : closer;
            const qsizetype inside = meta + 6;  // "<meta" and at least one character
            // The content attributes of this tag, the last first (the runs are
            // greedy).
            auto first = std::lower_bound(contents.begin(), contents.end(), inside);
            // The whole content=" text, 9 characters, has to end at or before the region's end:
            // with the '>' at 38 the last allowed start is 29, and the search for 30 gives the
            // bound just past it.
            auto last = std::lower_bound(first, contents.end(), regionEnd - contentPart.size() + 1);
            for (auto it = last; it != first;) {
                const qsizetype at = *(--it);
                const qsizetype valueStart = at + contentPart.size();
                // The closing quote is looked for without regard to the region's end, because the
                // pattern lets a quoted value contain '>'.
                const qsizetype valueEnd = firstFrom(quotes, valueStart);
                if (valueEnd <= valueStart) continue;  // empty, or never closed
                if (!contentFirst) {
                    // A key before it, after at least one character, leaving
                    // one before the content attribute.
                    const qsizetype k = firstFrom(keys, inside);
                    // In <meta property="og:title" content="Hi"> the key starts at 6 and is 19
                    // long, and content starts at 26. 6 + 19 + 1 = 26 passes, the 1 being the
                    // space between them. The value then runs from 35 up to the quote at 37.
                    // Taking the earliest key is enough, since a later one leaves less room.
                    if (k >= 0 && k + keyPart.size() + 1 <= at)
                        return m_html.mid(valueStart, valueEnd - valueStart);
                    break;  // no earlier content attribute can have a key before it
                }
                // A key after the value's quote and at least one character,
                // before the next '>'.
                const qsizetype k = firstFrom(keys, valueEnd + 2);
                // In <meta content="Hi" name="description"> the value's quote is at 17, so the key
                // is sought from 19 and found there. It is 18 long and ends at 37, exactly where
                // the '>' stands, so it still lies inside the tag. On failure the loop goes on to
                // the content attribute before this one.
                const qsizetype stop = firstFrom(m_closers, valueEnd + 1);
                if (k >= 0 && (stop < 0 || k + keyPart.size() <= stop))
                    return m_html.mid(valueStart, valueEnd - valueStart);
            }
        }
        return std::nullopt;
    }

    // What `<title[^>]*>([^<]+)</title>` captures at its first match.
    std::optional<QString> titleElement() const {
        for (const qsizetype title : occurrences(m_lower, QStringLiteral("<title"))) {
            // "<title" is 6 characters long, so the '>' may follow at once or after attributes.
            const qsizetype closer = firstFrom(m_closers, title + 6);
            // No '>' from here on means that no later "<title" can be closed either.
            if (closer < 0) return std::nullopt;
            const qsizetype end = firstFrom(m_openers, closer + 1);
            // Covers both a missing '<' (-1) and an empty title, where '<' directly follows the
            // '>'.
            if (end <= closer + 1) continue;
            // The text must run straight into the closing tag. A title with another tag inside it
            // fails here and the next "<title" is tried.
            if (QStringView(m_lower).mid(end).startsWith(QLatin1String("</title>")))
                return m_html.mid(closer + 1, end - closer - 1);
        }
        return std::nullopt;
    }

    // Whether `<title[^>]*>\s*Just a moment\.\.\.` matches anywhere.
    bool challengeTitle() const {
        qsizetype lastCloser = -1;
        for (const qsizetype title : occurrences(m_lower, QStringLiteral("<title"))) {
            const qsizetype closer = firstFrom(m_closers, title + 6);
            if (closer < 0) return false;
            // Several "<title" texts can share one '>' when none of them is closed before it.
            // Testing that '>' once avoids walking the same run of spaces again, which keeps the
            // scan linear.
            if (closer == lastCloser) continue;
            lastCloser = closer;
            qsizetype at = closer + 1;
            while (at < m_lower.size() && isSpace(m_lower.at(at))) ++at;
            if (QStringView(m_lower).mid(at).startsWith(QLatin1String("just a moment...")))
                return true;
        }
        return false;
    }

private:
    // The ASCII characters that \s matches by default; a non-breaking space is not among them.
    static bool isSpace(QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
               c == QLatin1Char('\r') || c == QLatin1Char('\f') || c == QLatin1Char('\v');
    }

    // A reference, not a copy: the string passed to the constructor must stay alive and unchanged
    // while the scan is used.
    const QString& m_html;
    QString m_lower;
    // Members are initialised in declaration order, and m_metas is computed from m_lower, so
    // m_lower has to stay declared above this line.
    std::vector<qsizetype> m_metas, m_closers, m_openers, m_double, m_single;
};

// One way of writing a meta tag. The order of entries in a table is their priority, because
// metaContent stops at the first usable value.
struct MetaPattern {
    const char* attribute;
    const char* key;
    bool contentFirst;
    char quote;
};

constexpr char kDq = '"';
constexpr char kSq = '\'';

// Attribute-first, content-first, then the same in single quotes.
constexpr MetaPattern kTitle[] = {
    {"property", "og:title", false, kDq},  {"property", "og:title", true, kDq},
    {"property", "og:title", false, kSq},  {"property", "og:title", true, kSq},
    {"name", "twitter:title", false, kDq}, {"name", "twitter:title", true, kDq},
};
// The plain name="description" forms come last, so a description written for sharing wins over the
// general one.
constexpr MetaPattern kDescription[] = {
    {"property", "og:description", false, kDq},  {"property", "og:description", true, kDq},
    {"property", "og:description", false, kSq},  {"property", "og:description", true, kSq},
    {"name", "twitter:description", false, kDq}, {"name", "twitter:description", true, kDq},
    {"name", "description", false, kDq},         {"name", "description", true, kDq},
};
// Both attribute-first forms of the og:image keys are tried before the content-first ones, and the
// twitter keys follow after them.
constexpr MetaPattern kImage[] = {
    {"property", "og:image", false, kDq},  {"property", "og:image:secure_url", false, kDq},
    {"property", "og:image", true, kDq},   {"property", "og:image:secure_url", true, kDq},
    {"name", "twitter:image", false, kDq}, {"name", "twitter:image:src", false, kDq},
    {"name", "twitter:image", true, kDq},  {"name", "twitter:image:src", true, kDq},
};
constexpr MetaPattern kSiteName[] = {
    {"property", "og:site_name", false, kDq},
    {"property", "og:site_name", true, kDq},
};

// The first pattern's first match whose value is not empty once trimmed,
// entities decoded; "" when none.
template <std::size_t N>
QString metaContent(const PageScan& page, const MetaPattern (&patterns)[N],
                    bool titleElement = false) {
    // A value of nothing but spaces does not end the search: the next pattern gets its turn,
    // though a second match of the same pattern is not tried.
    for (const MetaPattern& p : patterns) {
        const auto value = page.meta(p.attribute, p.key, p.contentFirst, QLatin1Char(p.quote));
        if (!value) continue;
        const QString trimmed = value->trimmed();
        if (!trimmed.isEmpty()) return decodeHtmlEntities(trimmed);
    }
    // Last resort, reached when no meta form gave a value; only the title field asks for it.
    if (titleElement) {
        if (const auto value = page.titleElement()) {
            const QString trimmed = value->trimmed();
            if (!trimmed.isEmpty()) return decodeHtmlEntities(trimmed);
        }
    }
    return QString();
}

// The pattern must have a capture group. "" stands for no match as well as for an empty capture.
QString firstCapture(const QString& html, const QString& pattern) {
    const QRegularExpression re(pattern);
    const auto match = re.match(html);
    return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

// The plain text markers are tested first; the page is indexed for the title check only when none
// of them occurs.
bool isChallengePage(const QString& html) {
    return html.contains(QLatin1String("challenges.cloudflare.com"), Qt::CaseInsensitive) ||
           html.contains(QLatin1String("cf-chl-opt"), Qt::CaseInsensitive) ||
           html.contains(QLatin1String("__cf_chl"), Qt::CaseInsensitive) ||
           PageScan(html).challengeTitle();
}

// Knows just the entities listed here, in any letter case; others, such as &copy;, stay as
// written.
QString decodeHtmlEntities(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("&nbsp;"), QLatin1String(" "), Qt::CaseInsensitive);
    out.replace(QLatin1String("&amp;"), QLatin1String("&"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&gt;"), QLatin1String(">"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&quot;"), QLatin1String("\""), Qt::CaseInsensitive);
    out.replace(QLatin1String("&#39;"), QLatin1String("'"), Qt::CaseInsensitive);
    out.replace(QLatin1String("&#x27;"), QLatin1String("'"), Qt::CaseInsensitive);
    return out;
}

std::optional<QString> resolveAbsoluteUrl(const QString& pageUrl, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty()) return std::nullopt;
    // Returned exactly as written, without parsing or re-encoding.
    if (v.startsWith(QLatin1String("http://")) || v.startsWith(QLatin1String("https://"))) return v;
    // Strict parsing makes a malformed address invalid instead of repairing it, and the caller
    // then gets no value.
    const QUrl base(pageUrl, QUrl::StrictMode);
    const QUrl reference(v, QUrl::StrictMode);
    if (!base.isValid() || !reference.isValid()) return std::nullopt;
    // Standard relative resolution: on a page with path /x/y, the value img/p.png becomes
    // /x/img/p.png on the same host, and a value starting with // takes over the page's scheme.
    const QUrl resolved = base.resolved(reference);
    if (!resolved.isValid()) return std::nullopt;
    return resolved.toString(QUrl::FullyEncoded);
}

PageMeta extractOgMeta(const QString& html, const QString& pageUrl) {
    const PageScan page(html);
    PageMeta meta;
    meta.title = metaContent(page, kTitle, true);
    meta.description = metaContent(page, kDescription);
    meta.siteName = metaContent(page, kSiteName);
    const QString image = metaContent(page, kImage);
    // A page without an image passes "" here, which resolves to none and leaves the field empty.
    meta.image = resolveAbsoluteUrl(pageUrl, image).value_or(QString());
    return meta;
}

QString unescapeJsonString(const QString& text) {
    static const QRegularExpression unicode(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    QString out;
    qsizetype last = 0;
    auto it = unicode.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        // Each escape yields one UTF-16 unit, and four hex digits cannot exceed 16 bits. A
        // character outside the basic plane is written as two escapes; their units land side by
        // side and form the surrogate pair again.
        out += QChar(static_cast<char16_t>(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    out += text.mid(last);
    out.replace(QLatin1String("\\n"), QLatin1String("\n"));
    out.replace(QLatin1String("\\r"), QLatin1String("\r"));
    out.replace(QLatin1String("\\t"), QLatin1String("\t"));
    out.replace(QLatin1String("\\\""), QLatin1String("\""));
    out.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return out;
}

// Each part is searched for independently across the whole page, so the parts need not come from
// the same JSON object. None is returned when no part was found.
std::optional<TiktokEmbedded> extractTiktokEmbedded(const QString& html) {
    // A backslash is consumed together with the character after it, so an escaped quote inside the
    // text does not end the value.
    static const QRegularExpression desc(
        QStringLiteral("\"desc\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    const auto descMatch = desc.match(html);
    const QString description =
        descMatch.hasMatch() ? unescapeJsonString(descMatch.captured(1)).trimmed() : QString();
    QString image;
    for (const char* key : {"originCover", "cover", "dynamicCover"}) {
        // Takes an https value containing no backslash. A cover key without such a value gives ""
        // and the next key is tried.
        image = firstCapture(
                    html,
                    QStringLiteral("\"%1\"\\s*:\\s*\"(https:[^\"\\\\]*)\"").arg(QLatin1String(key)))
                    .trimmed();
        if (!image.isEmpty()) break;
    }
    std::optional<QString> author;
    // The value must be a string of name characters, so an "author" key that opens an object does
    // not match.
    for (const char* key : {"uniqueId", "author"}) {
        static const QString form = QStringLiteral("\"%1\"\\s*:\\s*\"([A-Za-z0-9._]+)\"");
        const QRegularExpression re(form.arg(QLatin1String(key)));
        const auto match = re.match(html);
        if (match.hasMatch()) {
            author = match.captured(1).trimmed();
            break;
        }
    }
    if (description.isEmpty() && image.isEmpty() && !author) return std::nullopt;
    TiktokEmbedded record;
    record.author = author;
    // Drops a generic picture but keeps the author and description found with it.
    if (!image.isEmpty() && !linkPreviewIsGenericTiktokImage(image)) record.image = image;
    if (!description.isEmpty()) record.description = description;
    return record;
}
