/*
 * Finds links in message text, cuts sentence punctuation from their end and shortens them for
 * display. Shortening asks a TextMeasurer whether a candidate fits, so the search does not depend
 * on how text is laid out. LayoutTextMeasurer answers by laying the candidate out line by line.
 */
#include "core/message_text/link_text.h"

#include <QTextLayout>

namespace {

bool isTrailingUrlPunctuation(QChar c) {
    switch (c.unicode()) {
        case u'.':
        case u',':
        case u';':
        case u':':
        case u'!':
        case u'?':
        case u')':
        case u']':
        case u'}':
        case u'>':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Built once and shared, so callers may keep the reference for the life of the program.
const QRegularExpression& urlInTextPattern() {
    // "\S" as message text means it: every Unicode white space ends a link,
    // U+FEFF included (PCRE's own \s is ASCII-only without UCP).
    static const QRegularExpression re(
        QStringLiteral("https?://[^\\t\\n\\x{0B}\\f\\r \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
                       "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

bool textContainsUrl(const QString& text) {
    return !text.isEmpty() && urlInTextPattern().match(text).hasMatch();
}

QString trimTrailingUrlPunctuation(const QString& url) {
    qsizetype n = url.size();
    while (n > 0 && isTrailingUrlPunctuation(url[n - 1])) --n;
    return url.left(n);
}

LayoutTextMeasurer::LayoutTextMeasurer(const QFont& font) : m_font(font) {
    m_font.setUnderline(true);
}

bool LayoutTextMeasurer::fitsInLines(const QString& text, double maxWidth, int maxLines) const {
    QTextLayout layout(text, m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(maxWidth);
        // Stops at the first line beyond the limit, so a very long link costs at most maxLines + 1
        // lines of layout.
        if (++lines > maxLines) break;
    }
    layout.endLayout();
    return lines <= maxLines;
}

QString shortenUrlForDisplay(const QString& url, const TextMeasurer& measurer, double maxWidth) {
    constexpr int kLines = 2;
    // A link of up to the shortest form's length would only gain a "…".
    if (maxWidth <= 0 || url.size() <= kShortestShortenedLink) return url;
    if (measurer.fitsInLines(url, maxWidth, kLines)) return url;
    // The shortest form is the fallback and is not measured first, so it is returned even when the
    // width is too small for it.
    QString best = url.left(kShortestShortenedLink) + kLinkEllipsis;
    int low = kShortestShortenedLink;
    int high = int(url.size());
    // Binary search for the longest fitting prefix; it relies on a longer prefix not fitting once
    // a shorter one fails. With 100 units the first try is (12 + 100) / 2 = 56: a fit moves low to
    // 57, a miss moves high to 55.
    while (high >= low) {
        const int middle = (low + high) / 2;
        const QString candidate = url.left(middle) + kLinkEllipsis;
        if (measurer.fitsInLines(candidate, maxWidth, kLines)) {
            best = candidate;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return best;
}
