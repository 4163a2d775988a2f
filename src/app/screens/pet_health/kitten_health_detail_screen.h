#pragma once
// One kitten's health record: the information card, then a section per kind
// of record, the weekly reports last. Follows the feature gate, the kitten's
// detail (the last record stays shown while it reloads) and whether saved
// records are shown offline. From the app bar the user records a weigh-in on
// the gram dial and exports the health report.
//
// A weigh-in is never lost in silence: a failed save says why in an error
// toast and the next Add weight opens the dial at the grams that failed.
// Offline, where the save cannot succeed, Add weight is disabled.

#include "core/base/providers.h"
#include "models/kelvix_models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class KittenInformationCardModel;
class KittenVitalsSectionModel;
class ScreenSecurityBadgesModel;

class KittenHealthDetailScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_MOC_INCLUDE("screens/pet_health/kitten_information_card.h")
    Q_MOC_INCLUDE("widgets/pet_health/kitten_vitals_models.h")
    Q_MOC_INCLUDE("widgets/settings/screen_security_badges.h")
    // Labels, tooltips and section titles in the active language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool gateOpen READ gateOpen NOTIFY changed)
    // "gate", "loading", "error" or "body".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(bool offline READ offline NOTIFY changed)
    Q_PROPERTY(bool canAddWeight READ canAddWeight NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(bool exporting READ exporting NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    // The body's items in their order: "offline", "information", "weight",
    // "vitals", "vaccinations", "bloodTests", "activity", "events", "notes",
    // "comparison", "reports" (each only when it shows).
    Q_PROPERTY(QStringList items READ items NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(KittenInformationCardModel* card READ card CONSTANT)
    // The screenshot allowance of the app bar.
    Q_PROPERTY(ScreenSecurityBadgesModel* security READ security CONSTANT)
    Q_PROPERTY(KittenVitalsSectionModel* vitals READ vitals NOTIFY vitalsChanged)
    // Section contents, computed here (see the .cpp for their keys).
    Q_PROPERTY(QVariantMap weight READ weight NOTIFY changed)
    Q_PROPERTY(QVariantList vaccinationRows READ vaccinationRows NOTIFY changed)
    Q_PROPERTY(QVariantList bloodTestRows READ bloodTestRows NOTIFY changed)
    Q_PROPERTY(QVariantList eventRows READ eventRows NOTIFY changed)
    Q_PROPERTY(QVariantList noteRows READ noteRows NOTIFY changed)
    Q_PROPERTY(QVariantList activityPages READ activityPages NOTIFY changed)
    Q_PROPERTY(QVariantList comparisonPages READ comparisonPages NOTIFY changed)
    Q_PROPERTY(QVariantMap comparisonTexts READ comparisonTexts NOTIFY textsChanged)
    // The kitten's birth date, undefined when it has none that reads.
    Q_PROPERTY(QVariant birthDate READ birthDate NOTIFY changed)
    // "state" ("loading", "error", "empty", "list"), "message", "tiles".
    Q_PROPERTY(QVariantMap reports READ reports NOTIFY changed)
    // The weigh-in dial while it is open, and where it starts.
    Q_PROPERTY(bool pickerOpen READ pickerOpen NOTIFY pickerChanged)
    Q_PROPERTY(int pickerInitialGrams READ pickerInitialGrams NOTIFY pickerChanged)

public:
    static constexpr int kMinimumGrams = 50;
    static constexpr int kMaximumGrams = 15000;

    KittenHealthDetailScreenModel(ProviderContainer& container, QString kittenId,
                                  QObject* parent = nullptr);
    ~KittenHealthDetailScreenModel() override;

    QString kittenId() const { return m_kittenId; }
    QVariantMap texts() const;
    QString title() const;
    bool gateOpen() const;
    QString view() const { return m_view; }
    QString message() const { return m_message; }
    bool offline() const;
    bool canAddWeight() const;
    bool canExport() const;
    bool exporting() const { return m_exporting; }
    bool refreshing() const { return m_refreshing; }
    QStringList items() const { return m_items; }
    QColor accent() const;
    KittenInformationCardModel* card() const { return m_card; }
    ScreenSecurityBadgesModel* security() const { return m_security; }
    KittenVitalsSectionModel* vitals() const { return m_vitals; }
    QVariantMap weight() const;
    QVariantList vaccinationRows() const;
    QVariantList bloodTestRows() const;
    QVariantList eventRows() const;
    QVariantList noteRows() const;
    QVariantList activityPages() const;
    QVariantList comparisonPages() const;
    QVariantMap comparisonTexts() const;
    QVariant birthDate() const;
    QVariantMap reports() const;
    bool pickerOpen() const { return m_pickerOpen; }
    int pickerInitialGrams() const { return m_pickerInitialGrams; }
    std::optional<qint64> retryGrams() const { return m_retryGrams; }

    // The pull: the detail and the weekly reports load again, then the
    // matching collar pet's vitals history; `refreshed` when it ends.
    Q_INVOKABLE void refresh();
    // Opens the dial at the last weight (or at the grams whose save failed).
    Q_INVOKABLE void addWeight();
    // The dial's Save: posts the grams, then reloads the detail and the
    // home's weight changes.
    Q_INVOKABLE void saveWeight(int grams);
    // Cancel, Escape or a click outside: nothing is posted.
    Q_INVOKABLE void cancelWeight();
    // The health report: the server's PDF online, else one laid out from the
    // saved records, handed to the desktop's share function; busy meanwhile,
    // a toast at the end (an error toast with the reason when it failed).
    Q_INVOKABLE void exportReport();
    Q_INVOKABLE void openBloodTest(const QString& testId);
    Q_INVOKABLE void openWeightData();
    Q_INVOKABLE void openActivityData(int page);
    Q_INVOKABLE void openComparisonData(int page);

    // For the coroutines.
    void finishRefresh();
    void finishSave(qint64 grams, const QString& failure);

signals:
    void changed();
    void textsChanged();
    void vitalsChanged();
    void pickerChanged();
    void refreshed();
    // A weigh-in was stored (tests wait for it).
    void weightSaved();
    // An export ended, with its toast shown.
    void exported();

private:
    void rebuild();
    // Listens to the kitten's detail and reports once the gate is open.
    void followDetail();
    void updateVitals();
    const KelvixKitten* kitten() const;
    // The detail loads again and the home's weight changes refresh in the
    // background; the weekly reports stay.
    void reloadAfterSave();

    ProviderContainer& m_container;
    QString m_kittenId;
    KittenInformationCardModel* m_card;
    ScreenSecurityBadgesModel* m_security;
    KittenVitalsSectionModel* m_vitals = nullptr;
    std::optional<KelvixKitten> m_shown;
    QString m_view;
    QString m_message;
    QStringList m_items;
    bool m_followingDetail = false;
    bool m_exporting = false;
    bool m_refreshing = false;
    bool m_pickerOpen = false;
    bool m_saving = false;
    int m_pickerInitialGrams = 0;
    std::optional<qint64> m_retryGrams;
};
