/*
 * Checks how links in message text are found, trimmed, shortened for display and opened. The
 * finding and trimming tests are tables of input and expected output. The shortening tests hand
 * the code a text measurer: first one with fixed-width characters, which makes the cut computable
 * by hand and counts how often it is asked, then the real one built on a font. The opening tests
 * swap the opener for one that records addresses, and reset it afterwards because it is set
 * through a free function, not kept in the fixture.
 */
#include "core/message_text/link_text.h"

#include "await_task.h"

#include <gtest/gtest.h>

namespace {

// Every character is `advance` wide; a line holds as many whole characters
// as fit (links break anywhere).
class FixedAdvanceMeasurer : public TextMeasurer {
public:
    explicit FixedAdvanceMeasurer(double advance) : m_advance(advance) {}
    // Rounds the number of lines up: at width 100 and advance 10, 20 characters give (20 + 9) / 10
    // = 2 lines and 21 give 3. At least one character counts per line, so a width below one
    // advance, or zero, does not lead to a division by zero.
    bool fitsInLines(const QString& text, double maxWidth, int maxLines) const override {
        ++calls;
        const int perLine = std::max(1, int(maxWidth / m_advance));
        const int lines = (int(text.size()) + perLine - 1) / perLine;
        return lines <= maxLines;
    }
    // Mutable so that the const measuring method can count; the test of the number of measurements
    // reads it.
    mutable int calls = 0;

private:
    double m_advance;
};

TEST(LinkText, PatternFindsLinksAndOnlyLinks) {
    struct Case {
        const char16_t* text;
        const char16_t* firstLink;  // nullptr: none
    };
    for (const Case& c : {
             Case{u"see https://example.com/a?b=c#d now", u"https://example.com/a?b=c#d"},
             Case{u"HTTPS://EXAMPLE.COM/X", u"HTTPS://EXAMPLE.COM/X"},
             Case{u"Http://mixed.case", u"Http://mixed.case"},
             Case{u"wordhttps://glued.example", u"https://glued.example"},
             Case{u"example.com", nullptr},
             Case{u"www.example.com/path", nullptr},
             Case{u"mail me: anna@quillo.test", nullptr},
             Case{u"ftp://files.example.com", nullptr},
             Case{u"https://", nullptr},
             // Any Unicode white space ends a link, U+FEFF included.
             Case{u"https://a.example\u00a0b", u"https://a.example"},
             Case{u"https://a.example\u3000b", u"https://a.example"},
             Case{u"https://a.example\ufeffb", u"https://a.example"},
             Case{u"https://a.example\nb", u"https://a.example"},
             Case{u"(https://a.example/x)", u"https://a.example/x)"},
         }) {
        const QString text = QString::fromUtf16(c.text);
        const auto m = urlInTextPattern().match(text);
        // A null firstLink demands that the pattern and textContainsUrl agree there is no link.
        // Otherwise the match must also end where the table says: a closing bracket still belongs
        // to it here and goes only in trimming.
        if (!c.firstLink) {
            EXPECT_FALSE(m.hasMatch()) << text.toStdString();
            EXPECT_FALSE(textContainsUrl(text)) << text.toStdString();
        } else {
            ASSERT_TRUE(m.hasMatch()) << text.toStdString();
            EXPECT_EQ(m.captured(0), QString::fromUtf16(c.firstLink));
            EXPECT_TRUE(textContainsUrl(text));
        }
    }
    EXPECT_FALSE(textContainsUrl(QString()));
}

TEST(LinkText, TrailingPunctuationStaysOutside) {
    struct Case {
        const char* url;
        const char* trimmed;
    };
    for (const Case& c : {
             Case{"https://a.example.", "https://a.example"},
             Case{"https://a.example/x).", "https://a.example/x"},
             // The closing bracket goes even when the link opened it.
             Case{"https://en.example/wiki/Foo_(bar)", "https://en.example/wiki/Foo_(bar"},
             Case{"https://a.example/?!;:,.)]}>", "https://a.example/"},
             Case{"https://a.example/path", "https://a.example/path"},
             Case{"https://a.example:smile:", "https://a.example:smile"},
             Case{"...", ""},
             Case{"", ""},
             // Other characters stop the trimming.
             Case{"https://a.example/\"", "https://a.example/\""},
             Case{"https://a.example/x'.", "https://a.example/x'"},
         })
        EXPECT_EQ(trimTrailingUrlPunctuation(QString::fromUtf8(c.url)),
                  QString::fromUtf8(c.trimmed))
            << c.url;
}

TEST(LinkText, ShorteningKeepsTheLongestPrefixThatFitsTwoLines) {
    const FixedAdvanceMeasurer m(10);  // 10 characters per line at width 100
    struct Case {
        QString url;
        double width;
        QString shown;
    };
    const QString longUrl = QStringLiteral("https://example.com/a/very/long/path/with/many/parts");
    // Width 30 holds 3 characters a line, 6 in two lines, so even 12 and the ellipsis overflow,
    // yet that form is used. Zero and negative widths give the link back whole. At width 10 the
    // link of 13 characters is cut to 12, while those of 12 and 11 stay as they are.
    for (const Case& c : {
             Case{QStringLiteral("https://a.example/1"), 100,
                  QStringLiteral("https://a.example/1")},
             // 20 characters fit in two lines of 10: 19 of the link and "…".
             Case{longUrl, 100, longUrl.left(19) + QChar(0x2026)},
             // The shortest form keeps 12 characters even when it does not fit.
             Case{longUrl, 30, longUrl.left(12) + QChar(0x2026)},
             Case{longUrl, 0, longUrl},
             Case{longUrl, -5, longUrl},
             // Links of up to 12 characters are never cut: the shortest form
             // would be all of it with "…" after it.
             Case{QStringLiteral("http://a.bc"), 10, QStringLiteral("http://a.bc")},
             Case{QStringLiteral("http://a.b/c"), 10, QStringLiteral("http://a.b/c")},
             Case{QStringLiteral("http://a.b/cd"), 10,
                  QStringLiteral("http://a.b/c") + QChar(0x2026)},
         })
        EXPECT_EQ(shortenUrlForDisplay(c.url, m, c.width), c.shown)
            << c.url.toStdString() << " at " << c.width;
}

TEST(LinkText, ShorteningMeasuresAboutLogTwoTimes) {
    const FixedAdvanceMeasurer m(7);
    const QString url = QStringLiteral("https://example.com/") + QString(4000, QLatin1Char('x'));
    const QString shown = shortenUrlForDisplay(url, m, 210);
    EXPECT_EQ(shown.size(), 60);  // 30 per line, two lines, "…" included
    // The link has 4020 characters, so halving the range takes about 12 measurements, as 2^12 is
    // 4096. The limit of 16 leaves room for a few extra, while trying one length after another
    // would go far past it.
    EXPECT_LE(m.calls, 16);
}

TEST(LinkText, LayoutMeasurerWrapsALongLinkAnywhere) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(15);
    const LayoutTextMeasurer m(font);
    const QString url = QStringLiteral("https://example.com/") + QString(200, QLatin1Char('x'));
    EXPECT_TRUE(m.fitsInLines(QStringLiteral("https://a.example"), 300, 2));
    EXPECT_FALSE(m.fitsInLines(url, 300, 2));
    const QString shown = shortenUrlForDisplay(url, m, 300);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_TRUE(m.fitsInLines(shown, 300, 2));
    // One more character would not have fitted.
    EXPECT_FALSE(m.fitsInLines(url.left(shown.size()) + QChar(0x2026), 300, 2));
}

class OpenLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        setTextLinkOpener([this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return true;
        });
    }
    // The recording opener captures this fixture's `this`, so it has to be replaced before the
    // fixture goes.
    void TearDown() override { setTextLinkOpener({}); }
    QStringList opened;
};

TEST_F(OpenLinkTest, OpensTheTrimmedLink) {
    awaitTask(openTextLink(QStringLiteral("  https://a.example/x).  \n")));
    awaitTask(openTextLink(QStringLiteral("HTTPS://A.EXAMPLE/Path?q=1")));
    // QUrl lowers the scheme and the host but keeps the case of the path, which is why "Path"
    // survives in the second address.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("https://a.example/x"),
                                   QStringLiteral("https://a.example/Path?q=1")}));
}

TEST_F(OpenLinkTest, IgnoresWhatIsNoAddress) {
    for (const char* bad :
         {"", "   ", "no scheme here", "https://exa mple.com/%zz[", "...", "//host.example/path"})
        awaitTask(openTextLink(QString::fromUtf8(bad)));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
}

}  // namespace
