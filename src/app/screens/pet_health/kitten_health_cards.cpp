/*
 * Flattens a kitten's health record into a map of ready-to-show values and serves a list of such
 * maps to QML. kittenHealthCardMap() makes the map for one kitten, and KittenHealthCardsModel
 * exposes its entries as roles. The two halves are joined only by the key strings: a name in
 * keys() must match the one the map is filled under, or the role reads as an invalid value.
 * setCards() compares the old and new maps to report as little change as it can.
 */
#include "screens/pet_health/kitten_health_cards.h"

#include "core/location/kitten_tracking_notifier.h"
#include "core/pet_health/kelvix_image.h"
#include "core/pet_health/kelvix_trend_chart_rules.h"
#include "core/pet_health/kelvix_vaccination_summary.h"
#include "core/pet_health/kitten_health_card_rules.h"
#include "l10n/app_localizations.h"
#include "models/kitten_records.h"
#include "widgets/pet_health/kitten_vitals_models.h"

#include <QTimeZone>
#include <QVariantList>

#include <algorithm>

namespace {

QColor vaccinationDotColor(KelvixVaccinationStatus status) {
    // There is no default branch, so a compiler that checks enum switches can point out a new
    // status. Expired leaves the switch for the red below, which also serves as the fallback.
    switch (status) {
        case KelvixVaccinationStatus::valid:
            return QColor::fromRgba(0xFF22C55E);
        case KelvixVaccinationStatus::dueSoon:
            return QColor::fromRgba(0xFFEAB308);
        case KelvixVaccinationStatus::expired:
            break;
    }
    return QColor::fromRgba(0xFFEF4444);
}

QVariantMap kittenHealthTile(const char* kind, const QString& label, const QString& value = {}) {
    return {{QStringLiteral("kind"), QString::fromLatin1(kind)},
            {QStringLiteral("label"), label},
            {QStringLiteral("value"), value}};
}

}  // namespace

QVariantMap kittenHealthCardMap(const AppLocalizations& l10n, const ApiClient& api,
                                const KelvixKitten& kitten, const TractivePet* pet,
                                const QDateTime& now) {
    namespace T = KittenHealthTexts;
    QVariantMap card;
    card[QStringLiteral("kittenId")] = kitten.id;
    card[QStringLiteral("name")] = kitten.name;
    card[QStringLiteral("accent")] = kelvixKittenAccent(kitten.sex);
    card[QStringLiteral("borderColor")] = kittenHealthBorderColor(kitten.sex);
    card[QStringLiteral("sexIcon")] = kittenHealthSexIcon(kitten.sex);

    const KelvixVaccinationSummary vaccines =
        summarizeVaccinations(kitten.vaccinations, now, QTimeZone::systemTimeZone());
    // The ribbon shows when something is due soon, or when there are dots and all are expired. The
    // test for dots keeps the ribbon off a kitten with no vaccinations, whatever allExpired says
    // for an empty list.
    const bool ribbon = vaccines.hasDueSoon || (!vaccines.dots.isEmpty() && vaccines.allExpired);
    card[QStringLiteral("ribbonShown")] = ribbon;
    card[QStringLiteral("ribbonText")] =
        ribbon ? l10n.text(vaccines.allExpired ? T::ribbonDue : T::ribbonDueSoon) : QString();
    // The colour is set even while the ribbon is hidden, so the role always holds a valid colour;
    // ribbonShown is what decides.
    card[QStringLiteral("ribbonColor")] =
        vaccines.allExpired ? QColor::fromRgba(0xFFDC2626) : QColor::fromRgba(0xFFEAB308);
    QVariantList dots;
    for (const KelvixVaccinationDot& dot : vaccines.dots) dots << vaccinationDotColor(dot.status);
    card[QStringLiteral("dots")] = dots;

    // The order here is the order of the tiles. Only the age tile carries its value with it; the
    // other three leave it empty, and their contents are in "dots", "weightText" and
    // "vitalsLines".
    QVariantList tiles{kittenHealthTile("vaccinations", l10n.text(T::vaccinations))};
    // A kitten whose age cannot be worked out gets three tiles, not an age tile with an empty
    // value.
    if (const auto age = formatKittenHealthAge(l10n, parseKelvixDate(kitten.birthDate), now.date()))
        tiles << kittenHealthTile("age", l10n.text(T::age), *age);
    tiles << kittenHealthTile("weight", l10n.text(T::lastWeight))
          << kittenHealthTile("vitals", QString());
    card[QStringLiteral("tiles")] = tiles;

    const auto newest = kittenHealthNewestWeight(kitten.weightRecords);
    card[QStringLiteral("weightText")] =
        newest ? QString::number(newest->weightGrams) + QStringLiteral(" g") : QString();
    QString weightDate;
    if (newest) {
        // A newest weight with an unreadable date still shows its grams; only the date text stays
        // empty. Both tests are needed, since the parse may give nothing or an invalid date.
        if (const auto at = parseKelvixDate(newest->date); at && at->isValid())
            weightDate = formatKittenHealthShortDay(at->date());
    }
    card[QStringLiteral("weightDate")] = weightDate;
    // The difference is optional. The text is empty without one, while the colour rule is given
    // the empty optional and so still picks a colour.
    const auto change = kelvixWeightDiffSincePrevious(kitten.weightRecords);
    card[QStringLiteral("diffShown")] = change.has_value();
    card[QStringLiteral("diffText")] = change ? formatKelvixWeightDiffGrams(*change) : QString();
    card[QStringLiteral("diffColor")] = kittenHealthWeightChangeColor(change);
    card[QStringLiteral("sinceText")] = l10n.text(T::sincePrevious);
    card[QStringLiteral("vitalsLines")] = kittenVitalsCompactLineMaps(l10n, pet);

    // The avatar path builder is passed in as a function, which lets the image rule form a tracker
    // picture's path without knowing the notifier. No picture leaves "photoUrl" empty, and
    // "avatarInitial" is filled regardless.
    const KittenHealthImageSource image =
        resolveKittenHealthImage(api, kitten, pet, &KittenTrackingNotifier::petAvatarPath);
    card[QStringLiteral("photoUrl")] = image.url.value_or(QString());
    card[QStringLiteral("avatarInitial")] = kittenHealthAvatarInitial(kitten.name);

    card[QStringLiteral("summaryTitle")] = l10n.text(T::summaryTitle);
    std::optional<QString> text;
    if (kitten.healthSummary) text = kitten.healthSummary->textForLocale(l10n.localeName());
    // A text of nothing but spaces counts as no text, so the placeholder is used and not a blank
    // summary.
    const bool hasText = text && !text->trimmed().isEmpty();
    card[QStringLiteral("summaryHasText")] = hasText;
    card[QStringLiteral("summaryLines")] =
        hasText ? kelvixHealthSummaryLines(*text) : QStringList();
    // The summary can be dereferenced here because hasText is true only if healthSummary was set.
    card[QStringLiteral("summaryByline")] =
        hasText ? kittenHealthSummaryByline(l10n, *kitten.healthSummary) : QString();
    QString placeholder;
    if (!hasText) {
        // Two cases have no text: a summary that exists but has none for this language gives the
        // pending text with the kitten's name, and a kitten with no summary gives the general one.
        placeholder = kitten.healthSummary ? l10n.text(T::summaryPending).arg(kitten.name)
                                           : l10n.text(T::noSummary);
    }
    card[QStringLiteral("summaryPlaceholder")] = placeholder;
    return card;
}

// The position in this list is the role number: "kittenId" is Qt::UserRole, "name" is Qt::UserRole
// + 1, and so on. data(), roleNames() and setCards() all count by it, so a name added here needs
// no other change in the model, only an entry in the card map.
const QList<QByteArray>& KittenHealthCardsModel::keys() {
    static const QList<QByteArray> names{
        "kittenId",       "name",         "accent",        "borderColor",
        "sexIcon",        "ribbonShown",  "ribbonText",    "ribbonColor",
        "dots",           "tiles",        "weightText",    "weightDate",
        "diffShown",      "diffText",     "diffColor",     "sinceText",
        "vitalsLines",    "photoUrl",     "avatarInitial", "summaryTitle",
        "summaryHasText", "summaryLines", "summaryByline", "summaryPlaceholder"};
    return names;
}

KittenHealthCardsModel::KittenHealthCardsModel(QObject* parent) : QAbstractListModel(parent) {}

int KittenHealthCardsModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent, which would be a card, has no rows beneath it.
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant KittenHealthCardsModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes that are invalid, out of range or from another model before the row is
    // used on m_cards.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int key = role - Qt::UserRole;
    if (key < 0 || key >= keys().size()) return {};
    return m_cards.at(index.row()).value(QString::fromLatin1(keys().at(key)));
}

QHash<int, QByteArray> KittenHealthCardsModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < keys().size(); ++i) names.insert(Qt::UserRole + i, keys().at(i));
    return names;
}

// Updates the rows both lists have, then adds or cuts the rest at the end. From 3 cards to 5, rows
// 0 to 2 are compared and 3 to 4 inserted; from 5 to 2, rows 0 to 1 are compared and 2 to 4
// removed. Matching goes by position, not by kittenId, so a kitten added at the front shows up as
// changes in the rows after it.
void KittenHealthCardsModel::setCards(QList<QVariantMap> cards) {
    const int kept = int(std::min(m_cards.size(), cards.size()));
    for (int row = 0; row < kept; ++row) {
        // An unchanged card sends no signal, so its delegate does not re-evaluate its bindings.
        if (m_cards.at(row) == cards.at(row)) continue;
        QList<int> roles;
        for (int i = 0; i < keys().size(); ++i) {
            const QString key = QString::fromLatin1(keys().at(i));
            // The roles must be gathered before the row is overwritten below, or old and new would
            // compare equal.
            if (m_cards.at(row).value(key) != cards.at(row).value(key)) roles << Qt::UserRole + i;
        }
        m_cards[row] = cards.at(row);
        // If the maps differ only in an entry outside keys(), the role list is empty, which Qt
        // reads as all roles changed.
        emit dataChanged(index(row), index(row), roles);
    }
    if (m_cards.size() > cards.size()) {
        // Qt wants the begin call before the data changes and the end call after it, with an
        // inclusive last row; views rely on that to keep their own row counts right.
        beginRemoveRows({}, kept, int(m_cards.size()) - 1);
        m_cards.resize(kept);
        endRemoveRows();
    } else if (cards.size() > m_cards.size()) {
        beginInsertRows({}, kept, int(cards.size()) - 1);
        for (int row = kept; row < cards.size(); ++row) m_cards << cards.at(row);
        endInsertRows();
    }
}
