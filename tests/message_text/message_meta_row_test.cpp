/*
 * Shows the row of time, badges and receipt ticks of a message in its QML form and checks what is
 * visible. Each test fills the fixture's model through showRow, which has to come first because it
 * also loads the view. Later calls to setMessage change the same row in place, and settle lets the
 * view catch up before the next check.
 */
#include "widgets/message_text/message_meta_row.h"
#include "core/shell/localizations.h"

#include "view_fixture.h"

#include <QTimeZone>

namespace {

class MetaRowViewTest : public ViewTest {
protected:
    Message message() {
        Message m;
        m.id = QStringLiteral("m1");
        m.senderId = QStringLiteral("me");
        m.type = QStringLiteral("text");
        m.text = QStringLiteral("[web_search: budapest weather] Sunny");
        // `now` is 15:00 UTC, so three hours earlier gives the 12:00 the time check expects. The
        // clock and the time zone are both passed in, which keeps the result the same on every
        // machine.
        m.createdAt = now.addSecs(-3 * 3600);
        return m;
    }
    void showRow(const Message& m, MetaRowInputs inputs,
                 const QString& user = QStringLiteral("me")) {
        model.setMessage(m, inputs, user, now, QTimeZone::utc());
        show(QStringLiteral("widgets/message_text/MessageMetaRow.qml"),
             {{QStringLiteral("model"), QVariant::fromValue(&model)}});
    }

    LocalizationsNotifier l10n{QStringLiteral("en")};
    // Built from l10n, so it has to be declared after it.
    MessageMetaRowModel model{l10n};
    QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(15, 0), QTimeZone::utc());
};

TEST_F(MetaRowViewTest, OwnMessageAtTheEndOfItsGroup) {
    Message m = message();
    m.editedAt = now;
    m.deliveredTo = {Receipt{QStringLiteral("bob"), now}};
    MetaRowInputs in;
    in.isMine = true;
    showRow(m, in);
    EXPECT_TRUE(shown(QStringLiteral("metaEditedBadge")));
    EXPECT_EQ(textOf(QStringLiteral("metaTime")), QStringLiteral("12:00"));
    EXPECT_TRUE(shown(QStringLiteral("metaWebSearchBadge")));
    ASSERT_TRUE(shown(QStringLiteral("metaReceipt")));
    // The state reaches QML as a number; a message delivered but not yet read gives 1.
    EXPECT_EQ(item(QStringLiteral("metaReceipt"))->property("receiptState").toInt(), 1);
    EXPECT_TRUE(item(QStringLiteral("metaReceipt"))->property("light").toBool());
    EXPECT_EQ(model.editedText(), QStringLiteral("Edited"));
    l10n.setLocale(QStringLiteral("hu"));
    // The model follows a change of language without a new setMessage.
    EXPECT_EQ(model.editedText(), QStringLiteral("Szerkesztve"));
    EXPECT_EQ(model.webSearchText(), QStringLiteral("Webes keresés"));
    grab(QStringLiteral("meta_row_own.png"));
}

TEST_F(MetaRowViewTest, MiddleOfAGroupShowsOnlyTheEditedBadge) {
    Message m = message();
    m.editedAt = now;
    MetaRowInputs in;
    in.isMine = true;
    in.showTime = false;
    showRow(m, in);
    EXPECT_TRUE(shown(QStringLiteral("metaEditedBadge")));
    EXPECT_FALSE(shown(QStringLiteral("metaTime")));
    EXPECT_FALSE(shown(QStringLiteral("metaReceipt")));
    EXPECT_FALSE(shown(QStringLiteral("metaWebSearchBadge")));
}

TEST_F(MetaRowViewTest, EmptyRowTakesNoRoomAndOthersGetNoTicks) {
    Message m = message();
    MetaRowInputs in;
    in.showTime = false;
    showRow(m, in);
    // The text still holds a web search marker, but with showTime off that does not keep the row
    // open.
    EXPECT_EQ(qobject_cast<QQuickItem*>(root)->implicitWidth(), 0);
    EXPECT_EQ(qobject_cast<QQuickItem*>(root)->implicitHeight(), 0);
    MetaRowInputs theirs;
    model.setMessage(m, theirs, QStringLiteral("me"), now, QTimeZone::utc());
    settle();
    EXPECT_TRUE(shown(QStringLiteral("metaTime")));
    EXPECT_FALSE(shown(QStringLiteral("metaReceipt")));
    // Nobody signed in: nothing.
    model.setMessage(m, theirs, QString(), now, QTimeZone::utc());
    settle();
    EXPECT_TRUE(model.empty());
}

}  // namespace
