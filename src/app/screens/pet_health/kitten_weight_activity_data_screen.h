#pragma once
// A kitten's weigh-ins beside its daily distances and weather, one table row
// per day, for the past two and the past five months up to its newest
// weigh-in: one period per page, grouped under month headers and, within a
// month, under the kitten's age. The pages change through the period
// selector only. The records are the kitten's detail as the detail screen
// holds it; the table follows it when it reloads.

#include "core/base/providers.h"
#include "core/pet_health/kelvix_weight_activity_comparison.h"
#include "l10n/app_localizations.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace KittenComparisonDataTexts {
inline const TextPair title{"Weight vs activity data", "Súly vs aktivitás adatok"};
inline const TextPair empty{"No weight or activity data for this period",
                            "Nincs súly- vagy aktivitásadat erre az időszakra"};
inline const TextPair date{"Date", "Dátum"};
inline const TextPair weight{"Weight", "Súly"};
inline const TextPair distance{"Dist", "Táv"};
inline const TextPair temperature{"Temp (H/L)", "Hőm. (M/A)"};
inline const TextPair wind{"Wind (S/G)", "Szél (Á/L)"};
inline const TextPair mph = TextPair::englishOnly("mph");
inline const TextPair age{"Age ", "Kor "};
}  // namespace KittenComparisonDataTexts

// One line of a page's table, in display order.
struct KittenComparisonTableEntry {
    enum class Kind { month, age, row };
    Kind kind = Kind::row;
    QString header;  // the month or "Age 7m" line
    // The day's cells; "—" where the day has nothing.
    QString date;
    QString weight;
    bool hasWeight = false;
    QString distance;
    bool hasDistance = false;  // present and above 0: drawn in blue
    QString temperature;
    QString wind;
    bool divider = false;  // a thin line below the row
    bool operator==(const KittenComparisonTableEntry&) const = default;
};

// "72/55", "55", "—": each present value rounded, halves away from zero.
QString kittenComparisonPairCell(std::optional<double> first, std::optional<double> second);

// The rows (newest first) under their month headers and, with a birth date,
// age headers: every month opens with its header and the age of its first
// row; a new age header follows whenever the age text changes.
QList<KittenComparisonTableEntry> kittenComparisonTableEntries(
    const QList<KelvixWeightActivityDataRow>& rows, const std::optional<QDateTime>& birthDate,
    const AppLocalizations& l10n, const QDateTime& now, const QTimeZone& zone);

// A page's table for QML.
class KittenComparisonTableModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its screen model")

public:
    enum Role {
        KindRole = Qt::UserRole + 1,
        HeaderRole,
        DateRole,
        WeightRole,
        HasWeightRole,
        DistanceRole,
        HasDistanceRole,
        TemperatureRole,
        WindRole,
        DividerRole,
    };

    explicit KittenComparisonTableModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setEntries(const QList<KittenComparisonTableEntry>& entries);
    const QList<KittenComparisonTableEntry>& entries() const { return m_entries; }
    // Days listed, not counting the headers.
    int dataRowCount() const { return m_dataRows; }

signals:
    void changed();

private:
    QList<KittenComparisonTableEntry> m_entries;
    int m_dataRows = 0;
};

class KittenWeightActivityDataScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QStringList periodLabels READ periodLabels NOTIFY textsChanged)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    // Per period: "label", "count", "table" (a KittenComparisonTableModel).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY changed)

public:
    static constexpr int kPeriodMonths[] = {2, 5};

    KittenWeightActivityDataScreenModel(ProviderContainer& container, QString kittenId,
                                        int initialPage, QObject* parent = nullptr);

    QVariantMap texts() const;
    QStringList periodLabels() const;
    QColor accent() const { return QColor::fromRgba(kKelvixComparisonWeightArgb); }
    int page() const { return m_page; }
    QVariantList pages() const;
    KittenComparisonTableModel* table(int page) const { return m_tables.value(page); }

    // The period selector's tap (and the pager following it).
    Q_INVOKABLE void selectPage(int page);

signals:
    void textsChanged();
    void changed();
    void pageChanged();

private:
    void rebuild();

    ProviderContainer& m_container;
    QString m_kittenId;
    int m_page = 0;
    QList<KittenComparisonTableModel*> m_tables;
};
