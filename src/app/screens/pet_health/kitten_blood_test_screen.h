#pragma once
// One blood panel of one kitten: the summary, the lab's notes, a card per
// result category with its results table, and the assistant's reading.
// Online the panel comes from the server and is saved for offline use;
// offline, or when the request fails, the saved copy is shown. The reading
// is asked for only after a panel came from the server, and has its own
// loading, failure and retry.
//
// Loads are not serialised (a pull while a reading loads starts a second
// chain); each result is applied as it arrives, and only while the screen
// lives.

#include "core/base/providers.h"
#include "models/kelvix_models.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

#include <optional>

class KittenBloodSectionsModel;

// The six texts the screen is opened with.
struct KittenBloodTestArgs {
    QString kittenId;
    QString kittenName;
    QString sex;
    QString birthDate;
    QString species;
    QString testId;
};

class KittenBloodTestScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page registry")
    Q_MOC_INCLUDE("screens/pet_health/kitten_blood_test_rows.h")
    // Titles, headers and button labels in the active language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // "loading", "error" or "panel".
    Q_PROPERTY(QString view READ view NOTIFY changed)
    // The failed load's own text.
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    // The summary card's items in order, each a map of "kind" ("name",
    // "date", "lab", "labNo", "ocr", "age", "count", "abnormal"), "icon",
    // "text" and "tooltip".
    Q_PROPERTY(QVariantList summaryItems READ summaryItems NOTIFY changed)
    // The trimmed notes; empty when there are none.
    Q_PROPERTY(QString notes READ notes NOTIFY changed)
    Q_PROPERTY(KittenBloodSectionsModel* sections READ sections CONSTANT)
    // "loading", "error", "pending", "text" or "missing".
    Q_PROPERTY(QString interpretationState READ interpretationState NOTIFY changed)
    // The pending note, the reading, the failure or the not-available note.
    Q_PROPERTY(QString interpretationText READ interpretationText NOTIFY changed)

public:
    KittenBloodTestScreenModel(ProviderContainer& container, KittenBloodTestArgs args,
                               QObject* parent = nullptr);
    ~KittenBloodTestScreenModel() override;

    QVariantMap texts() const;
    QString view() const;
    QString errorText() const { return m_error; }
    QColor accent() const;
    QVariantList summaryItems() const;
    QString notes() const;
    KittenBloodSectionsModel* sections() const { return m_sections; }
    QString interpretationState() const;
    QString interpretationText() const;

    const std::optional<KelvixBloodTestDetail>& detail() const { return m_detail; }
    bool loading() const { return m_loading; }

    // The panel again: pull-to-refresh and the error view's Retry.
    Q_INVOKABLE void reload();
    // The reading again: the interpretation card's Retry.
    Q_INVOKABLE void retryInterpretation();

signals:
    void changed();
    void textsChanged();
    // A load has ended, its reading included when one was asked for.
    void loadFinished();

private:
    void load();
    // `then` runs when the reading has arrived or failed, while the screen lives.
    void loadInterpretation(std::function<void()> then = {});
    void rebuild();

    ProviderContainer& m_container;
    KittenBloodTestArgs m_args;
    KittenBloodSectionsModel* m_sections;
    bool m_loading = true;
    bool m_failed = false;
    QString m_error;
    std::optional<KelvixBloodTestDetail> m_detail;
    std::optional<KelvixBloodTestInterpretation> m_interpretation;
    bool m_interpretationLoading = false;
    bool m_interpretationFailed = false;
};
