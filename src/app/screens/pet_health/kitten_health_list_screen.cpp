/*
 * Turns the kittens list's state into one of five views for a QML page and keeps the card model in
 * step with it. Changes to the feature gate, the list, the offline state and the language all end
 * in rebuild(), which works out view, message and cards from scratch. The collar pets are the
 * exception: rebuild() reads them from m_pets, which takeSnapshot() fills at construction and
 * after a pull. A pull runs as a coroutine that reports back through finishRefresh(), whether it
 * succeeds or throws.
 */
#include "screens/pet_health/kitten_health_list_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/location/kitten_tracking_notifier.h"
#include "core/net/api_client.h"
#include "core/pet_health/kelvix_lists.h"
#include "core/pet_health/kelvix_prefs.h"
#include "core/pet_health/kitten_health_card_rules.h"
#include "core/session/offline.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "screens/pet_health/kitten_health_cards.h"

#include <QPointer>

namespace {

const PageRegistration kittenHealthListPage{
    {QStringLiteral("KittenHealthListScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/pet_health/KittenHealthListScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new KittenHealthListScreenModel(c);
     }}};

// The notifier lives as long as the app; the screen may go while it runs.
QCoro::Task<void> refreshKittenHealthList(KelvixKittensListNotifier* list,
                                          QPointer<KittenHealthListScreenModel> screen) {
    // The destructor does the reporting, so finishRefresh() runs on a normal end and also while an
    // exception unwinds the coroutine. A plain call after the co_await would be skipped on failure
    // and leave m_refreshing set. The QPointer is null once the screen is gone, and then nothing
    // is called.
    struct Ending {
        QPointer<KittenHealthListScreenModel> screen;
        bool completed = false;
        ~Ending() {
            if (screen) screen->finishRefresh(completed);
        }
    } ending{screen};
    auto refreshing = list->refresh();
    co_await std::move(refreshing);
    // Reached only when the refresh did not throw; otherwise completed stays false.
    ending.completed = true;
}

}  // namespace

// The snapshot comes before the first rebuild(), since the cards are matched by name against
// m_pets. The closing rebuild() gives the page a view without waiting for a provider to change.
KittenHealthListScreenModel::KittenHealthListScreenModel(ProviderContainer& container,
                                                         QObject* parent)
    : QObject(parent), m_container(container), m_cards(new KittenHealthCardsModel(this)) {
    takeSnapshot();
    m_container.read(kelvixShowHealthProvider).listen(this, [this](bool, bool) { rebuild(); });
    m_container.read(kelvixKittensListProvider).listen(this, [this](const auto&, const auto&) {
        rebuild();
    });
    m_container.read(isOfflineProvider).listen(this, [this](bool, bool) { rebuild(); });
    // The title hangs on textsChanged alone, while the message and the card texts are stored
    // translated and must be built again.
    m_container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        rebuild();
    });
    rebuild();
}

QString KittenHealthListScreenModel::title() const {
    return m_container.read(appLocalizationsProvider).text(KittenHealthTexts::title);
}

bool KittenHealthListScreenModel::gateOpen() const {
    return m_container.read(kelvixShowHealthProvider).state();
}

bool KittenHealthListScreenModel::cardsSideBySide(qreal windowWidth) const {
    return kittenHealthCardsSideBySide(windowWidth);
}

void KittenHealthListScreenModel::takeSnapshot() {
    m_pets = m_container.read(kittenTrackingProvider).state().pets;
}

void KittenHealthListScreenModel::refresh() {
    if (!m_refreshing) {
        m_refreshing = true;
        emit refreshingChanged();
    }
    fireAndForget(refreshKittenHealthList(&m_container.read(kelvixKittensListProvider),
                                          QPointer<KittenHealthListScreenModel>(this)),
                  QStringLiteral("Pet-health list pull-to-refresh"));
}

void KittenHealthListScreenModel::finishRefresh(bool completed) {
    // A failed refresh still takes the new snapshot: the pets are the
    // tracking state's, not the list's.
    Q_UNUSED(completed);
    // The snapshot must precede rebuild(), or the cards would be matched against the old pets. The
    // signals come last, so a listener to refreshed finds the new cards in place and refreshing
    // already false.
    takeSnapshot();
    rebuild();
    m_refreshing = false;
    emit refreshingChanged();
    emit refreshed();
}

void KittenHealthListScreenModel::openKitten(int row) {
    // With three cards, rows 0 to 2 open a kitten; -1 and 3 do nothing.
    if (row < 0 || row >= m_cards->rowCount()) return;
    const QString id = m_cards->cardAt(row).value(QStringLiteral("kittenId")).toString();
    m_container.read(appNavigatorProvider)
        .push(
            AppPage{QStringLiteral("KittenHealthDetailScreen"), {{QStringLiteral("kittenId"), id}}},
            AppPage{QStringLiteral("KittenHealthListScreen"), {}});
}

// Computes everything into locals first and then publishes it. In every view but "cards" the local
// list stays empty, so the card model is emptied as well.
void KittenHealthListScreenModel::rebuild() {
    namespace T = KittenHealthTexts;
    const auto& l10n = m_container.read(appLocalizationsProvider);
    QString view;
    QString message;
    QList<QVariantMap> cards;
    if (!gateOpen()) {
        view = QStringLiteral("gate");
        message = l10n.text(T::gateOff);
    } else {
        const auto& list = m_container.read(kelvixKittensListProvider).state();
        // A held value is looked at before the error, so a list that has both keeps showing its
        // cards, and the error text appears only when there is no value at all.
        if (list.value && !list.value->isEmpty()) {
            view = QStringLiteral("cards");
            const ApiClient& api = m_container.read(apiProvider);
            // Read once, so that all cards are worked out against the same moment.
            const QDateTime now = m_container.read(clockProvider).clock().now();
            for (const KelvixKitten& kitten : *list.value)
                cards << kittenHealthCardMap(l10n.texts(), api, kitten,
                                             kelvixPetForName(m_pets, kitten.name), now);
        } else if (list.value) {
            view = QStringLiteral("empty");
            message = l10n.text(m_container.read(isOfflineProvider).state() ? T::emptyOffline
                                                                            : T::emptyOnline);
        } else if (list.hasError()) {
            view = QStringLiteral("error");
            message = list.error;
        } else {
            view = QStringLiteral("loading");
        }
    }
    // The cards are set before changed() goes out, so a page that switches to "cards" finds them
    // filled. New card contents alone do not emit changed(). A gate change always does, because it
    // moves the view into or out of "gate", and gateOpen can therefore share that signal.
    m_cards->setCards(std::move(cards));
    if (view != m_view || message != m_message) {
        m_view = view;
        m_message = message;
        emit changed();
    }
}
