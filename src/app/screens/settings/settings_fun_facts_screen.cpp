/*
 * Builds the fun facts page from a fixed table of cards and a few localized header texts.
 * funFacts() mixes figures generated for the code with literal numbers, and facts() turns each
 * entry into a map for QML, adding a tile colour. Only the page title, the header and the snapshot
 * line follow the app language; the cards do not, so a language switch announces texts and leaves
 * the facts alone.
 */
#include "screens/settings/settings_fun_facts_screen.h"

#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/updates/app_version.h"
#include "screens/settings/fun_facts_figures.h"
#include "widgets/settings/settings_common.h"

#include <QLocale>
#include <QVariantList>
#include <QVariantMap>

const TextPair kSettingsFunFactsRow{"Fun facts", "\u00C9rdekess\u00E9gek"};
const TextPair kSettingsFunFactsRowSubtitle{"Trivia and numbers about Quillo",
                                            "Apr\u00F3 tudnival\u00F3k a Quillo-r\u0151l"};

namespace {
namespace FunFactsTexts {
const TextPair headerTitle{"Did you know?", "Tudtad?"};
const TextPair headerSubtitle{
    "Hand-picked trivia from the codebase.",
    "V\u00E1logatott sz\u00E1mok \u00E9s trivia a k\u00F3db\u00E1zisb\u00F3l."};
// The %1 is filled in by texts() after the language is chosen, so both strings must keep it. The
// date is part of the wording and has to be changed in both languages together.
const TextPair snapshot{"Snapshot for v%1 \u00B7 updated 2026-07-08",
                        "Pillanatk\u00E9p v%1 \u00B7 friss\u00EDtve 2026-07-08"};
}  // namespace FunFactsTexts

// Groups digits the English way whatever the system or app language is, to match the English card
// texts: 12345 becomes "12,345".
QString funFactFigureText(int value) {
    return QLocale(QLocale::English).toString(value);
}
}  // namespace

// Makes a new list on each call, in display order. Seven cards take their value from
// kFunFactsFigures or kAppVersion; the other seven carry literals that change only by an edit
// here. A number inside a caption goes through the same formatting as the main value, so 1500
// client files would read "1,500 source files in src/app."
QList<FunFact> funFacts() {
    const FunFactsFigures& f = kFunFactsFigures;
    // The "v" is added here because kAppVersion is used without it elsewhere: the snapshot text
    // brings its own "v" before %1.
    const QString version = QStringLiteral("v") + QString::fromLatin1(kAppVersion);
    return {
        {QStringLiteral("\U0001F499"), QStringLiteral("Lines of client code"),
         funFactFigureText(f.clientLines),
         QStringLiteral("%1 source files in src/app.").arg(funFactFigureText(f.clientFiles))},
        {QStringLiteral("\U0001F7E2"), QStringLiteral("Lines of server code"),
         funFactFigureText(f.serverLines),
         QStringLiteral("%1 source files in devserver.").arg(funFactFigureText(f.serverFiles))},
        {QStringLiteral("\U0001F9E9"), QStringLiteral("Reusable view components"),
         funFactFigureText(f.viewComponents),
         QStringLiteral("Little UI bricks stacked into Quillo.")},
        {QStringLiteral("\U0001F4F1"), QStringLiteral("Screens"), funFactFigureText(f.screens),
         QStringLiteral("Each one is a doorway somewhere new.")},
        {QStringLiteral("\U0001F9AD"), QStringLiteral("Stickers in the picker"),
         QStringLiteral("86"),
         QStringLiteral("Including seals, giraffes, and questionable life choices.")},
        {QStringLiteral("\U0001F600"), QStringLiteral("Custom emoji stills"), QStringLiteral("325"),
         QStringLiteral("PNG poses for the emoji drawer.")},
        {QStringLiteral("\U0001F3AC"), QStringLiteral("Vector animations"), QStringLiteral("2"),
         QStringLiteral("Including the typing dots you stare at.")},
        {QStringLiteral("\U0001F30D"), QStringLiteral("App languages"), QStringLiteral("2"),
         QStringLiteral("English and Hungarian - tobb nyelv hamarosan?")},
        {QStringLiteral("\U0001F4F2"), QStringLiteral("Client platforms"), QStringLiteral("3"),
         QStringLiteral("Android, iOS, and Windows.")},
        {QStringLiteral("\U0001F4E6"), QStringLiteral("System packages the client builds on"),
         funFactFigureText(f.packages), QStringLiteral("Packages doing the heavy lifting.")},
        {QStringLiteral("\U0001F4DD"), QStringLiteral("Notes in the next changelog"),
         QStringLiteral("0"), QStringLiteral("Shipped items waiting for publish day.")},
        {QStringLiteral("\U0001F3CB"), QStringLiteral("Largest client source file"),
         funFactFigureText(f.largestFileLines) + QStringLiteral(" lines"),
         QString::fromUtf8(f.largestFileName) + QStringLiteral(" carries the crown.")},
        {QStringLiteral("\U0001F680"), QStringLiteral("App version"), version,
         QStringLiteral("From the repo version file.")},
        {QStringLiteral("\u2699"), QStringLiteral("Server version"), QStringLiteral("v1.7.2"),
         QStringLiteral("v1.7.2, read from the server's package.json.")},
    };
}

SettingsFunFactsScreenModel::SettingsFunFactsScreenModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent), m_container(container) {
    // No signal for the facts is needed, as nothing in the table depends on the language.
    container.read(appLocalizationsProvider).onSwitch(this, [this] { emit textsChanged(); });
}

// The snapshot is localized first and only then given the version, so the placeholder is filled in
// whichever language was picked.
QVariant SettingsFunFactsScreenModel::texts() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    return QVariantMap{{QStringLiteral("title"), l10n.text(kSettingsFunFactsRow)},
                       {QStringLiteral("headerTitle"), l10n.text(FunFactsTexts::headerTitle)},
                       {QStringLiteral("headerSubtitle"), l10n.text(FunFactsTexts::headerSubtitle)},
                       {QStringLiteral("snapshot"),
                        l10n.text(FunFactsTexts::snapshot).arg(QString::fromLatin1(kAppVersion))}};
}

// Hands QML plain maps, whose keys are the names the page binds to; renaming one here means
// renaming it in the QML too. The title is also the input for the tile colour, so rewording a
// title can change the colour of its card.
QVariant SettingsFunFactsScreenModel::facts() const {
    QVariantList list;
    for (const FunFact& fact : funFacts())
        list.append(QVariantMap{{QStringLiteral("emoji"), fact.emoji},
                                {QStringLiteral("title"), fact.title},
                                {QStringLiteral("value"), fact.value},
                                {QStringLiteral("caption"), fact.caption},
                                // By the title, which no language changes.
                                {QStringLiteral("tileColor"), settingsPastelColor(fact.title)}});
    return list;
}

namespace {
// Registers the page under the name used to push it. The page argument goes unused, since the
// facts need no parameters, and the model is created without a parent for the caller to own.
const PageRegistration funFactsPage{
    {QStringLiteral("SettingsFunFactsScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/settings/SettingsFunFactsScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new SettingsFunFactsScreenModel(c);
     }}};
}  // namespace
