// The language page, the fun facts and the keyboard shortcut sheet
// offscreen: a tapped language switches the interface and is stored (also
// when chosen again), the facts' grid changes columns at 720 px and keeps its
// colours over a language switch, and the sheet reads the same in both
// languages apart from its title.

#include "screens/settings/keyboard_shortcuts_screen.h"
#include "screens/settings/language_settings_screen.h"
#include "screens/settings/settings_fun_facts_screen.h"

#include "core/base/prefs.h"
#include "core/shell/app_language.h"
#include "core/shell/localizations.h"
#include "view_fixture.h"

#include <QColor>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <functional>

namespace {

// Gives a page test its own preferences file in a temporary directory and its own provider
// container. A test opens a page with showPage(), reads it back through named() and markedRow(),
// and changes the language either by a tap or straight on the provider.
class SettingsPagesTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        Prefs::overridePath(m_dir.filePath("prefs.ini"));
        // Comes after overridePath(), so this write lands in the temporary file. Tests that never
        // pick a language rely on it: UnknownChoicesChangeNothing expects "en" to be stored
        // already.
        m_container.read(appLanguageProvider).setLanguage(AppLanguage::en);
    }
    void TearDown() override {
        closeView();
        Prefs::overridePath({});
        ViewTest::TearDown();
    }
    template <class Model>
    Model* showPage(const char* file, int width, int height = 800) {
        auto* model = new Model(m_container);
        // The page takes its model as an initial property, so the model has to exist before the
        // root object does. It gets its parent only afterwards and from then on is deleted
        // together with the page.
        show(QString::fromLatin1(file), {{"model", QVariant::fromValue(model)}});
        model->setParent(view->rootObject());
        view->resize(width, height);
        settle(250);
        return model;
    }
    // Visible items of that name in the order shown; a Repeater's rows are
    // visual children only, so the walk follows childItems.
    QList<QQuickItem*> named(const QString& objectName) const {
        QList<QQuickItem*> out;
        // A std::function, because the lambda has to call itself by name.
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                // Skips the whole subtree of a hidden item, not just the item. A parent is added
                // before its children, so the result follows the order of the item tree.
                if (!child->isVisible()) continue;
                if (child->objectName() == objectName) out.append(child);
                walk(child);
            }
        };
        walk(qobject_cast<QQuickItem*>(view->rootObject()));
        return out;
    }
    QString storedLocale() const {
        // The default tells a missing key apart from an empty string that was really stored.
        return Prefs::instance().string(QStringLiteral("app_locale"), QStringLiteral("<none>"));
    }
    QString markedRow() const {
        // Joins the values of the selected rows, so a comparison with one value also proves that
        // no other row is marked: with both "en" and "hu" selected the result would be "enhu",
        // with none it is empty.
        QString marked;
        for (const char* value : {"system", "en", "hu"}) {
            QQuickItem* row = item(QStringLiteral("languageOption_") + QLatin1String(value));
            if (row && row->property("selected").toBool()) marked += QLatin1String(value);
        }
        return marked;
    }

    QTemporaryDir m_dir;
    ProviderContainer m_container;
};

}  // namespace

TEST_F(SettingsPagesTest, ATappedLanguageSwitchesAtOnceAndIsStored) {
    showPage<LanguageSettingsScreenModel>("screens/settings/LanguageSettingsScreen.qml", 480);
    EXPECT_EQ(markedRow(), "en");
    EXPECT_EQ(textOf("languageIntro"), "Menus, messages, and notifications follow this language");
    grab("quillo_language_en.png");

    // SetUp() leaves the language at English, so "hu" comes first as a real change. "system" has
    // to stay last, since the checks after the loop expect it to be the current choice.
    const struct {
        const char* row;
        const char* stored;
        const char* marked;
    } taps[] = {{"hu", "hu", "hu"}, {"en", "en", "en"}, {"system", "system", "system"}};
    for (const auto& tap : taps) {
        SCOPED_TRACE(tap.row);
        click(QStringLiteral("languageOption_") + QLatin1String(tap.row));
        settle(250);
        EXPECT_EQ(storedLocale(), QLatin1String(tap.stored));
        EXPECT_EQ(markedRow(), QLatin1String(tap.marked));
        // The page is in the language in force, whatever the choice.
        const bool hu = m_container.read(appLocalizationsProvider).texts().localeName() == "hu";
        EXPECT_EQ(item("languageSettingsScreen")->property("title").toString(),
                  hu ? QStringLiteral("Nyelv") : QStringLiteral("Language"));
        if (QLatin1String(tap.row) == QLatin1String("hu")) {
            EXPECT_TRUE(hu);
            EXPECT_EQ(
                textOf("languageIntro"),
                QString::fromUtf8("A men\u00FCk, \u00FCzenetek \u00E9s \u00E9rtes\u00EDt\u00E9sek "
                                  "ezen a nyelven jelennek meg"));
            grab("quillo_language_hu.png");
        }
    }
    // System default follows the device's language.
    EXPECT_EQ(m_container.read(appLocalizationsProvider).texts().localeName(),
              resolveAppLocale(AppLanguage::system, QLocale::system()));

    // Tapping the current choice stores it again: a stored value that went
    // bad meanwhile is written over.
    Prefs::instance().setString(QStringLiteral("app_locale"), QStringLiteral("HU"));
    // The bad value went into the preferences behind the provider's back, whose choice is still
    // "system". If the tap were dropped as no change, "HU" would stay in the file.
    click(QStringLiteral("languageOption_system"));
    settle(250);
    EXPECT_EQ(storedLocale(), "system");
    EXPECT_EQ(markedRow(), "system");
}

TEST_F(SettingsPagesTest, UnknownChoicesChangeNothing) {
    auto* model =
        showPage<LanguageSettingsScreenModel>("screens/settings/LanguageSettingsScreen.qml", 480);
    // An empty value, the wrong case ("HU", "System") and a language that is not offered: choose()
    // has to match its values exactly, and the "en" stored by SetUp() must survive.
    for (const char* value : {"", "HU", "de", "System"}) {
        model->choose(QString::fromLatin1(value));
        EXPECT_EQ(markedRow(), "en") << value;
        EXPECT_EQ(storedLocale(), "en") << value;
    }
}

TEST_F(SettingsPagesTest, FunFactsTakeTwoColumnsFrom720PixelsAndKeepTheirColours) {
    showPage<SettingsFunFactsScreenModel>("screens/settings/SettingsFunFactsScreen.qml", 719);
    auto columns = [&] {
        // Counts the distinct left edges of the cards. Cards below each other share one x, so a
        // single column gives 1 and two columns give 2; rounding keeps fractions of a pixel from
        // counting as extra columns.
        QSet<int> xs;
        for (QQuickItem* card : named(QStringLiteral("funFactCard"))) xs.insert(qRound(card->x()));
        return xs.size();
    };
    ASSERT_EQ(named(QStringLiteral("funFactCard")).size(), 14);
    EXPECT_EQ(columns(), 1);
    // One pixel wider than the page was opened, which pins the switch to exactly 720.
    view->resize(720, 800);
    settle(100);
    EXPECT_EQ(columns(), 2);
    grab("quillo_fun_facts_en.png");

    QStringList tiles;
    for (QQuickItem* tile : named(QStringLiteral("funFactTile")))
        tiles << tile->property("color").value<QColor>().name();
    // The tile colours were noted in display order before this switch, so the lists are compared
    // position by position. The Hungarian title below proves that the page really was translated
    // in between.
    m_container.read(appLanguageProvider).setLanguage(AppLanguage::hu);
    settle(100);
    QStringList after;
    for (QQuickItem* tile : named(QStringLiteral("funFactTile")))
        after << tile->property("color").value<QColor>().name();
    EXPECT_EQ(after, tiles);
    EXPECT_EQ(item("settingsFunFactsScreen")->property("title").toString(),
              QString::fromUtf8("\u00C9rdekess\u00E9gek"));
    grab("quillo_fun_facts_hu.png");
}

TEST(FunFacts, TheBuildsFiguresDescribeTheSourceTree) {
    const QList<FunFact> facts = funFacts();
    ASSERT_EQ(facts.size(), 14);
    // Counted, not typed: every figure of the build is a positive number and
    // the largest file is one of the client's sources.
    for (int index : {0, 1, 2, 3, 9}) {
        // The value is text with thousands separators: "12,345" becomes 12345. Any unit or word
        // left over makes toInt() clear ok, so the check fails. The copy is needed because
        // remove() works in place and the list is const.
        bool ok = false;
        const int value = QString(facts[index].value).remove(QLatin1Char(',')).toInt(&ok);
        EXPECT_TRUE(ok && value > 0) << facts[index].title.toStdString();
    }
    EXPECT_TRUE(facts[11].value.endsWith(QLatin1String(" lines")));
    EXPECT_TRUE(facts[11].caption.contains(
        QRegularExpression(QStringLiteral("^\\S+\\.(cpp|h|qml) carries the crown\\.$"))))
        << facts[11].caption.toStdString();
    // The biggest file cannot hold more lines than the whole client.
    EXPECT_LT(QString(facts[11].value).remove(QRegularExpression("[^0-9]")).toInt(),
              QString(facts[0].value).remove(QLatin1Char(',')).toInt());
}

TEST_F(SettingsPagesTest, TheShortcutSheetReadsTheSameInBothLanguagesButItsTitle) {
    // Turns a row into "action|keys", so one list comparison covers wording, keys and order. The
    // keys' text sits on the first child item of shortcutKeys, not on that item itself.
    auto rows = [&] {
        QStringList out;
        for (QQuickItem* row : named(QStringLiteral("shortcutRow"))) {
            const auto action = row->findChild<QQuickItem*>(QStringLiteral("shortcutAction"));
            const auto keys = row->findChild<QQuickItem*>(QStringLiteral("shortcutKeys"));
            out << action->property("text").toString() + QLatin1Char('|') +
                       keys->childItems().first()->property("text").toString();
        }
        return out;
    };
    showPage<KeyboardShortcutsScreenModel>("screens/settings/KeyboardShortcutsScreen.qml", 480,
                                           1200);
    const QStringList english = rows();
    ASSERT_EQ(english.size(), 12);
    EXPECT_EQ(english.first(), "Send message|Enter");
    EXPECT_EQ(english.last(), QString::fromUtf8("Previous / next item|\u2190 / \u2192"));
    QStringList captions;
    for (QQuickItem* caption : named(QStringLiteral("settingsSectionCaption")))
        captions << caption->property("text").toString();
    // The text property itself holds the capitals; a capitalising font setting would not show up
    // here.
    EXPECT_EQ(captions, QStringList({"COMPOSER", "CHAT", "MEDIA VIEWER"}));
    grab("quillo_keyboard_shortcuts_en.png");

    m_container.read(appLanguageProvider).setLanguage(AppLanguage::hu);
    settle(100);
    // Reads the open page again after the switch. The translated title below shows that the
    // language did change, without which equal rows would prove nothing.
    EXPECT_EQ(rows(), english);
    EXPECT_EQ(item("keyboardShortcutsScreen")->property("title").toString(),
              QString::fromUtf8("Billenty\u0171parancsok"));
}
