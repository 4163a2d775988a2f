#pragma once
// Links in message text: the one link pattern of the client, the trailing
// punctuation that stays outside a link, shortening a long link to what fits
// in two lines, and opening a tapped link outside the client.

#include <QFont>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <functional>

// "http" or "https", "://", then everything up to the next white space, in
// any letter case, also in the middle of a word.
const QRegularExpression& urlInTextPattern();
bool textContainsUrl(const QString& text);

// Drops ".,;:!?)]}>" from the end, one by one; a closing bracket goes even
// when the link holds its opening partner.
QString trimTrailingUrlPunctuation(const QString& url);

inline constexpr QChar kLinkEllipsis = QChar(0x2026);
inline constexpr int kShortestShortenedLink = 12;

// Whether a text fits in a number of lines at a width, in one style. The app
// measures with QTextLayout; tests use a fake with fixed advances.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual bool fitsInLines(const QString& text, double maxWidth, int maxLines) const = 0;
};

// Measures with QTextLayout in one font (underlined, as links are drawn),
// breaking a long word anywhere as a link wraps.
class LayoutTextMeasurer : public TextMeasurer {
public:
    explicit LayoutTextMeasurer(const QFont& font);
    bool fitsInLines(const QString& text, double maxWidth, int maxLines) const override;

private:
    QFont m_font;
};

// The link as shown: whole when it fits in 2 lines at `maxWidth` (or when
// maxWidth <= 0), else its longest prefix of at least 12 UTF-16 units that
// fits with "…" appended.
QString shortenUrlForDisplay(const QString& url, const TextMeasurer& measurer, double maxWidth);

// Opens a tapped link outside the client: trimmed of white space and trailing
// punctuation, parsed leniently; an unparsable or scheme-less link does
// nothing. The opener's answer is not used.
QCoro::Task<void> openTextLink(QString url);

// Who opens links: launchExternalUrl unless replaced (tests, the journal's
// own handling). An empty function restores the default.
using TextLinkOpener = std::function<QCoro::Task<bool>(QUrl)>;
void setTextLinkOpener(TextLinkOpener opener);
