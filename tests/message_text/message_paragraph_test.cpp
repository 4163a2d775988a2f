/*
 * Lays out message texts in a real window and checks line counts and widths, where links and emoji
 * sit, what a click opens and how very long texts arrive. showParagraph builds one QML component,
 * sets its text and returns the MessageParagraph inside it; the next call deletes that one, so
 * values to compare must be read before. Emoji are checked both as slots the paragraph reports and
 * as QML items standing in them. Long texts are laid out by a worker, so those tests wait for
 * complete() or the thread pool before they judge the outcome.
 */
#include "widgets/message_text/message_paragraph.h"
#include "core/emoji/emoji_catalog.h"
#include "core/message_text/link_text.h"

#include "await_task.h"
#include "find_item.h"
#include "view_fixture.h"

#include <QFontMetricsF>
#include <QThreadPool>

namespace {

// QML types show up as "<Name>_QMLTYPE_<n>" in the meta-object chain.
bool isA(const QObject* item, const char* qmlType) {
    // Walks up the bases, so a component built on another one answers to both names. The "_QML"
    // after the name keeps a longer name that merely starts the same from matching.
    for (const QMetaObject* m = item->metaObject(); m; m = m->superClass())
        if (QByteArray(m->className()).startsWith(QByteArray(qmlType) + "_QML")) return true;
    return false;
}

class ParagraphTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        setTextLinkOpener([this](QUrl url) -> QCoro::Task<bool> {
            opened << url.toString();
            co_return true;
        });
    }
    void TearDown() override {
        // Reset first, while the fixture the opener writes to is still whole.
        setTextLinkOpener({});
        ViewTest::TearDown();
    }

    MessageParagraph* showParagraph(const QByteArray& component, const QString& text,
                                    const QByteArray& extra = {}) {
        // A property may be set only once in a QML object, so the default width is left out when
        // the caller gives one.
        const QByteArray width = extra.contains("maxWidth") ? QByteArray() : "maxWidth: 300; ";
        // One paragraph at a time in the window.
        delete root;
        root = nullptr;
        showText("import QtQuick\nimport Quillo\nItem {\n " + component +
                     " { objectName: \"p\"; x: 20; y: 20; font.pixelSize: 15; "
                     "font.family: \"DejaVu Sans\"; " +
                     width + extra + " }\n}\n",
                 {});
        auto* host = item(QStringLiteral("p"));
        // Set as a property rather than written into the QML source, so quotes, line breaks or odd
        // characters in the text need no escaping.
        host->setProperty("text", text);
        settle();
        return host->findChild<MessageParagraph*>();
    }

    void clickAt(QQuickItem* on, QPointF local) {
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::NoModifier,
                          on->mapToScene(local).toPoint());
        settle();
    }

    QStringList opened;
};

TEST_F(ParagraphTest, ClickOnALinkOpensTheWholeTrimmedLinkAndBesideItNothing) {
    auto* p =
        showParagraph("ChatMessageText", QStringLiteral("Read https://a.example/some/path). now"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->linkCount(), 1);
    const QList<QRectF> rects = p->linkRects(0);
    ASSERT_EQ(rects.size(), 1);
    // Beside the link: on "Read", on the ")." right after it, below the line.
    clickAt(p, QPointF(5, rects[0].center().y()));
    // Three units to the right lies the ")." that trimming took off the link: it shows as text but
    // must not open anything.
    clickAt(p, QPointF(rects[0].right() + 3, rects[0].center().y()));
    clickAt(p, QPointF(rects[0].center().x(), rects[0].bottom() + 8));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
    clickAt(p, rects[0].center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://a.example/some/path")});
    clickAt(p, QPointF(rects[0].left() + 2, rects[0].center().y()));
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(ParagraphTest, ALongLinkIsShownShortButOpensWhole) {
    const QString url = QStringLiteral("https://example.com/") + QString(400, QLatin1Char('z'));
    auto* p = showParagraph("ChatMessageText", url);
    ASSERT_NE(p, nullptr);
    // The link has 420 characters, far more than two lines of 300 hold, so the shown form is cut;
    // the click below must still give all of it.
    EXPECT_LE(p->lineCount(), 2);
    EXPECT_TRUE(p->displayedText().contains(QChar(0x2026)));
    const QList<QRectF> rects = p->linkRects(0);
    ASSERT_FALSE(rects.isEmpty());
    clickAt(p, rects.last().center());
    EXPECT_EQ(opened, QStringList{url});
}

TEST_F(ParagraphTest, HoverOverALinkShowsTheHand) {
    auto* p = showParagraph("LinkifyText", QStringLiteral("go https://a.example now"));
    ASSERT_NE(p, nullptr);
    const QRectF link = p->linkRects(0).first();
    const auto hover = [&](QPointF at) {
        // Sent straight to the item, so the test needs no real pointer over the window.
        QHoverEvent move(QEvent::HoverMove, at, p->mapToGlobal(at), at);
        QCoreApplication::sendEvent(p, &move);
    };
    hover(link.center());
    EXPECT_TRUE(p->hoveringLink());
    EXPECT_EQ(p->cursor().shape(), Qt::PointingHandCursor);
    hover(QPointF(2, link.center().y()));
    EXPECT_FALSE(p->hoveringLink());
}

TEST_F(ParagraphTest, EmojiSlotsAreReportedAndFilled) {
    auto* p = showParagraph("ChatMessageText", QStringLiteral("hi :smile: and :grin:"));
    ASSERT_NE(p, nullptr);
    const QVariantList boxes = p->emojiSlots();
    ASSERT_EQ(boxes.size(), 2);
    const QVariantMap first = boxes[0].toMap();
    const QVariantMap second = boxes[1].toMap();
    EXPECT_EQ(first.value("emojiId").toString(), QStringLiteral("smile"));
    EXPECT_TRUE(first.value("animated").toBool());
    EXPECT_EQ(first.value("size").toDouble(), 20);
    EXPECT_TRUE(first.value("key").toString().startsWith(QStringLiteral("inline-smile-")));
    // Side by side on one line, centred on it, after the text before them.
    const QFontMetricsF fm(p->font());
    EXPECT_NEAR(first.value("x").toDouble(), fm.horizontalAdvance(QStringLiteral("hi ")) + 1, 1.5);
    EXPECT_GT(second.value("x").toDouble(), first.value("x").toDouble() + 20);
    // Adding 10, half the slot's 20, gives its centre, which should lie halfway down the single
    // line.
    EXPECT_NEAR(first.value("y").toDouble() + 10, p->implicitHeight() / 2, 1.0);
    EXPECT_GE(p->implicitHeight(), 20);
    // The playing emoji stands in each slot, plays once and rests.
    QQuickItem* emoji = findItem(view->contentItem(), QStringLiteral("emojiSlot_smile"));
    ASSERT_NE(emoji, nullptr);
    EXPECT_TRUE(isA(emoji, "OnceLottieEmoji"));
    EXPECT_EQ(emoji->position(), QPointF(first.value("x").toDouble(), first.value("y").toDouble()));
    EXPECT_EQ(emoji->width(), 20);
    EXPECT_EQ(emoji->height(), 20);
    EXPECT_EQ(emoji->property("animation").toString(), first.value("asset").toString());
    EXPECT_TRUE(emoji->property("loaded").toBool());
    EXPECT_EQ(emoji->property("plays").toInt(), 1);
    QQuickItem* grin = findItem(view->contentItem(), QStringLiteral("emojiSlot_grin"));
    ASSERT_NE(grin, nullptr);
    EXPECT_EQ(grin->x(), second.value("x").toDouble());
    grab(QStringLiteral("message_paragraph_animated_slots.png"));
    // Gives up after 100 rounds of settle(50), so an animation that never ends fails the next
    // check instead of hanging the test.
    for (int i = 0; i < 100 && emoji->property("playing").toBool(); ++i) settle(50);
    EXPECT_FALSE(emoji->property("playing").toBool());
    EXPECT_EQ(emoji->property("plays").toInt(), 1);
    grab(QStringLiteral("message_paragraph_animated_slots_rest.png"));

    // A narrower layout of the same text moves the same emoji to its new
    // slot without playing it again.
    p->parentItem()->setProperty("maxWidth", fm.horizontalAdvance(QStringLiteral("hi and ")) + 30);
    // The new width holds "hi ", the first emoji and " and " with a few units over, too little for
    // a second slot of 20, so :grin: moves to the next line.
    settle();
    const QVariantList narrow = p->emojiSlots();
    ASSERT_EQ(narrow.size(), 2);
    const QVariantMap moved = narrow[1].toMap();
    // Stops here if the slot did not move, as the checks below would then prove nothing.
    ASSERT_NE(moved.value("y").toDouble(), second.value("y").toDouble());
    // The same pointer shows that the item was moved, not made anew.
    EXPECT_EQ(findItem(view->contentItem(), QStringLiteral("emojiSlot_grin")), grin);
    EXPECT_EQ(grin->position(), QPointF(moved.value("x").toDouble(), moved.value("y").toDouble()));
    EXPECT_EQ(grin->property("plays").toInt(), 1);

    // Another text brings its own emoji, which plays.
    p->parentItem()->setProperty("text", QStringLiteral("now :grin:"));
    settle();
    QQuickItem* fresh = findItem(view->contentItem(), QStringLiteral("emojiSlot_grin"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(findItem(view->contentItem(), QStringLiteral("emojiSlot_smile")), nullptr);
    // The same emoji in another text has to play for that text, so its count stands at 1 again.
    // The pointers from before are not used any more, as their items may be gone.
    EXPECT_EQ(fresh->property("plays").toInt(), 1);
    EXPECT_EQ(fresh->x(), p->emojiSlots().first().toMap().value("x").toDouble());
}

TEST_F(ParagraphTest, PreviewSlotsShowThumbnailsThatNeverPlay) {
    auto* p =
        showParagraph("InlineEmojiPreviewText", QStringLiteral("re :smile: *yes*"), "maxLines: 1");
    ASSERT_NE(p, nullptr);
    const QVariantList boxes = p->emojiSlots();
    ASSERT_EQ(boxes.size(), 1);
    const QVariantMap slot = boxes[0].toMap();
    EXPECT_FALSE(slot.value("animated").toBool());
    QQuickItem* thumb = findItem(view->contentItem(), QStringLiteral("emojiSlot_smile"));
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(isA(thumb, "EmojiDrawerThumb"));
    // isA looks through the bases too, so this second check rules out a thumbnail built on the
    // playing emoji.
    EXPECT_FALSE(isA(thumb, "OnceLottieEmoji"));
    EXPECT_EQ(thumb->position(), QPointF(slot.value("x").toDouble(), slot.value("y").toDouble()));
    EXPECT_EQ(thumb->width(), 20);
    EXPECT_EQ(thumb->property("animation").toString(), slot.value("asset").toString());
    settle(50);
    EXPECT_TRUE(thumb->property("showingStill").toBool() ||
                thumb->property("showingRestFrame").toBool());
    grab(QStringLiteral("message_paragraph_preview_still.png"));
}

TEST_F(ParagraphTest, UnicodeEmojiTakeTheirOwnSize) {
    auto* p = showParagraph("ChatMessageText", QStringLiteral("ok \U0001F973"));
    ASSERT_NE(p, nullptr);
    // Not a QML slot: the paragraph draws it.
    EXPECT_TRUE(p->emojiSlots().isEmpty());
    // Showing the next paragraph deletes this one.
    const double height = p->implicitHeight();
    auto* plain = showParagraph("FormattedChatText", QStringLiteral("ok \U0001F973"));
    ASSERT_NE(plain, nullptr);
    // The same text in FormattedChatText gives the measure; the emoji may be larger in a chat
    // message, so its line must not be lower.
    EXPECT_GE(height, plain->implicitHeight());
}

TEST_F(ParagraphTest, WidthIsTheLongestLine) {
    auto* p = showParagraph("ChatMessageText", QStringLiteral("short\na somewhat longer line"));
    ASSERT_NE(p, nullptr);
    const QFontMetricsF fm(p->font());
    EXPECT_EQ(p->lineCount(), 2);
    // The width is that of the longest line, rounded up, not the 300 that were allowed.
    EXPECT_NEAR(p->implicitWidth(),
                std::ceil(fm.horizontalAdvance(QStringLiteral("a somewhat longer line"))), 1.0);
    EXPECT_LT(p->implicitWidth(), 300);
    // Wrapping text takes no more than the wrap width.
    auto* wrapped = showParagraph(
        "ChatMessageText",
        QString(60, QLatin1Char('w')).replace(QStringLiteral("ww"), QStringLiteral("w ")));
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->lineCount(), 1);
    EXPECT_LE(wrapped->implicitWidth(), 300);
}

TEST_F(ParagraphTest, TrailingReserveKeepsRoomOnTheLastLine) {
    auto* without = showParagraph("ChatMessageText", QStringLiteral("hello there"));
    ASSERT_NE(without, nullptr);
    // Copied out before the next showParagraph deletes this paragraph.
    const double bare = without->implicitWidth();
    auto* with =
        showParagraph("ChatMessageText", QStringLiteral("hello there"), "trailingReserve: 64");
    ASSERT_NE(with, nullptr);
    EXPECT_NEAR(with->implicitWidth(), bare + 64, 1.5);
    EXPECT_EQ(with->lineCount(), 1);
    // A last line with no room left moves the reserve to a line of its own.
    const QFontMetricsF fm(with->font());
    QString full;
    while (fm.horizontalAdvance(full + QStringLiteral("ab ")) < 290) full += QStringLiteral("ab ");
    // The loop stops when one more "ab " would reach 290, so the text ends close to the limit of
    // 300. Far less than 64 is left on its line, and the reserve has to wrap.
    auto* tight = showParagraph("ChatMessageText", full.trimmed(), "trailingReserve: 64");
    ASSERT_NE(tight, nullptr);
    EXPECT_EQ(tight->lineCount(), 2);
}

TEST_F(ParagraphTest, PreviewEndsInAnEllipsisAfterItsLines) {
    const QString text = QStringLiteral(
        "*Bold* reply with :smile: and a long tail that goes on and on "
        "well past the width of the line");
    auto* p = showParagraph("InlineEmojiPreviewText", text, "maxLines: 1; maxWidth: 220");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lineCount(), 1);
    EXPECT_TRUE(p->truncated());
    EXPECT_TRUE(p->displayedText().endsWith(QChar(0x2026)));
    EXPECT_LE(p->implicitWidth(), 220);
    // The emoji before the cut keeps its still.
    EXPECT_EQ(p->emojiSlots().size(), 1);
    auto* two = showParagraph("InlineEmojiPreviewText", text, "maxLines: 2; maxWidth: 220");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->lineCount(), 2);
    auto* whole = showParagraph("InlineEmojiPreviewText", QStringLiteral("short *one*"),
                                "maxLines: 1; maxWidth: 220");
    ASSERT_NE(whole, nullptr);
    EXPECT_FALSE(whole->truncated());
}

TEST_F(ParagraphTest, EmojiOnlyPreviewIsOneRowTwoApart) {
    auto* p = showParagraph("InlineEmojiPreviewText", QStringLiteral(" :smile::grin: :joy: "),
                            "maxLines: 1; maxWidth: 40");
    ASSERT_NE(p, nullptr);
    const QVariantList boxes = p->emojiSlots();
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_NEAR(boxes[1].toMap().value("x").toDouble() - boxes[0].toMap().value("x").toDouble(), 22,
                0.5);
    // Three emoji of 20 and two gaps of 2 make 64, more than the maxWidth of 40, so the row is
    // neither wrapped nor cut. The gap is the same whether or not a space stood between the emoji
    // in the text.
    EXPECT_NEAR(p->implicitWidth(), 3 * 20 + 2 * 2, 1.0);
    EXPECT_FALSE(boxes[0].toMap().value("animated").toBool());
}

TEST_F(ParagraphTest, HostileTextsLayOutWithoutTrouble) {
    QString surrogates;
    for (int i = 0; i < 200; ++i) surrogates += QChar(i % 2 ? 0xDC00 : 0xD800);
    QString markers;
    for (int i = 0; i < 4000; ++i) markers += QStringLiteral("*_~`")[i % 4];
    // Besides the surrogates and markers there are thousands of line separators and colons, a link
    // made of slashes, and private-use characters followed by U+FFFF, which is no character at
    // all.
    const QStringList texts = {surrogates,
                               markers,
                               QString(3000, QChar(0x2028)),
                               QString(2000, QLatin1Char(':')),
                               QStringLiteral("https://") + QString(5000, QLatin1Char('/')),
                               QString(500, QChar(0xE100)) + QString(10, QChar(0xFFFF))};
    // Nothing is asked of the look: each text must come through both components, and the preview
    // must keep to its two lines.
    for (const QString& t : texts) {
        auto* p = showParagraph("ChatMessageText", t);
        ASSERT_NE(p, nullptr);
        auto* preview = showParagraph("InlineEmojiPreviewText", t, "maxLines: 2");
        ASSERT_NE(preview, nullptr);
        EXPECT_LE(preview->lineCount(), 2);
    }
}

// About 400,000 characters of words, a link at the very end.
QString longText(const QString& word = QStringLiteral("lorem")) {
    QString t;
    // The spare 100 covers the last word, which may start at 399,999 characters, and the 23
    // characters of the link, so the string need not grow again.
    t.reserve(400'100);
    for (int i = 0; t.size() < 400'000; ++i) t += word + QString::number(i % 97) + QLatin1Char(' ');
    return t + QStringLiteral("https://example.org/end");
}

TEST_F(ParagraphTest, ALongTextShowsItsBeginningAtOnceAndAllOfItOnceLaidOut) {
    const QString text = longText();
    auto* p = showParagraph("ChatMessageText", text);
    ASSERT_NE(p, nullptr);
    // Until the worker is done the beginning shows, ending in an ellipsis.
    if (!p->complete()) {
        // Checked only while the layout is still under way, as a fast machine may have finished it
        // by now.
        EXPECT_TRUE(p->displayedText().startsWith(QStringLiteral("lorem0 lorem1 lorem2")));
        EXPECT_LT(p->displayedText().size(), MessageParagraph::kPreviewChars + 2);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->complete(); }, 60000));
    EXPECT_EQ(p->displayedText(), text);
    // The text is more than 40 bands high, so the limit of 3 painted bands below means something.
    EXPECT_GT(p->implicitHeight(), 40 * MessageParagraph::kBandHeight);
    ASSERT_EQ(p->linkCount(), 1);

    // Only the bands near the view are painted, wherever the view is.
    settle();
    EXPECT_GE(p->bandCount(), 1);
    EXPECT_LE(p->bandCount(), 3);
    auto* host = item(QStringLiteral("p"));
    // Puts the end of the paragraph 300 units below the top of its parent, as scrolling to the
    // bottom would.
    host->setY(-(p->implicitHeight() - 300));
    settle();
    EXPECT_GE(p->bandCount(), 1);
    EXPECT_LE(p->bandCount(), 3);

    // The end shows and its link opens.
    const QRectF link = p->linkRects(0).value(0);
    ASSERT_FALSE(link.isEmpty());
    const QImage shot = grab(QStringLiteral("paragraph_long_end.png"));
    const QRect onScreen = p->mapRectToScene(link).toAlignedRect();
    // Counts the pixels darker than grey 200 inside the link's rectangle; a link that was laid out
    // but not painted would leave only background there.
    int inked = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
        for (int x = onScreen.left(); x <= onScreen.right(); ++x)
            if (qGray(shot.pixel(x, y)) < 200) ++inked;
    EXPECT_GT(inked, 20) << "the link at the end is painted";
    clickAt(p, link.center());
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/end")});
}

TEST_F(ParagraphTest, TheNewestTextWinsOverLayoutsStillOnTheirWay) {
    auto* p = showParagraph("ChatMessageText", longText(QStringLiteral("first")));
    ASSERT_NE(p, nullptr);
    auto* host = item(QStringLiteral("p"));
    const QString second = longText(QStringLiteral("second"));
    host->setProperty("text", second);
    settle();
    // The layout of "first" may still finish after "second" was set; its late result must not
    // replace the newer text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->complete(); }, 60000));
    EXPECT_EQ(p->displayedText(), second);

    host->setProperty("text", longText(QStringLiteral("third")));
    settle();
    host->setProperty("text", QStringLiteral("short at last"));
    settle();
    // Lets the outdated layout of "third" finish, and the settle after it gives its result the
    // chance to arrive. Only then do the checks show that it was dropped.
    QThreadPool::globalInstance()->waitForDone();
    settle();
    EXPECT_TRUE(p->complete());
    EXPECT_EQ(p->displayedText(), QStringLiteral("short at last"));
    EXPECT_EQ(p->bandCount(), 0);
}

TEST_F(ParagraphTest, AParagraphGoneBeforeItsLayoutIsDoneIsLeftAlone) {
    auto* p = showParagraph("ChatMessageText", longText());
    ASSERT_NE(p, nullptr);
    delete root;
    root = nullptr;
    // The worker finishes for a paragraph that is already deleted, and settle lets a result still
    // queued be delivered. There is no expectation to check; the test passes if nothing fails on
    // the way.
    QThreadPool::globalInstance()->waitForDone();
    settle();
}

}  // namespace
