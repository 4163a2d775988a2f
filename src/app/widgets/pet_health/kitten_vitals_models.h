#pragma once
// What the collar vitals views show, for their QML: the detail section's
// chips, charts and texts, and the two lines of the compact column.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>

#include <optional>

class AppLocalizations;
class QQuickItem;

// The compact column's two lines, heart then breathing, as the QML reads
// them: "kind", "icon", "iconColor", "valueText" and "color" (the status's).
QVariantList kittenVitalsCompactLineMaps(const AppLocalizations& l10n, const TractivePet* pet);

// The resting vitals section of one tracker pet. The chips follow the pet at
// once; each chart shows as soon as the pet's history holds a day of that
// vital. The history is asked for once, after the section's first frame.
class KittenVitalsSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hosting screen")
    Q_PROPERTY(bool shown READ shown NOTIFY contentChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY contentChanged)
    // Objects with "icon", "iconColor", "title", "subtitle" and "color".
    Q_PROPERTY(QVariantList chips READ chips NOTIFY contentChanged)
    // Chart points as KelvixTrendChart reads them.
    Q_PROPERTY(QVariantList heartPoints READ heartPoints NOTIFY contentChanged)
    Q_PROPERTY(QVariantList respiratoryPoints READ respiratoryPoints NOTIFY contentChanged)
    Q_PROPERTY(QVariant heartBandMin READ heartBandMin NOTIFY contentChanged)
    Q_PROPERTY(QVariant heartBandMax READ heartBandMax NOTIFY contentChanged)
    Q_PROPERTY(QVariant respiratoryBandMin READ respiratoryBandMin NOTIFY contentChanged)
    Q_PROPERTY(QVariant respiratoryBandMax READ respiratoryBandMax NOTIFY contentChanged)
    Q_PROPERTY(QString todayText READ todayText NOTIFY contentChanged)
    Q_PROPERTY(QString heartTitle READ heartTitle NOTIFY contentChanged)
    Q_PROPERTY(QString respiratoryTitle READ respiratoryTitle NOTIFY contentChanged)
    Q_PROPERTY(QString dataButtonText READ dataButtonText NOTIFY contentChanged)
    Q_PROPERTY(QString areaText READ areaText NOTIFY contentChanged)
    Q_PROPERTY(QString barText READ barText NOTIFY contentChanged)
    Q_PROPERTY(QString disclaimerText READ disclaimerText NOTIFY contentChanged)

public:
    KittenVitalsSectionModel(ProviderContainer& container, std::optional<TractivePet> pet,
                             const QColor& accent, QObject* parent = nullptr);

    // The host hands over the pet's newer record (from the tracking state).
    void setPet(std::optional<TractivePet> pet);

    bool shown() const;
    QColor accent() const { return m_accent; }
    QVariantList chips() const;
    QVariantList heartPoints() const;
    QVariantList respiratoryPoints() const;
    QVariant heartBandMin() const;
    QVariant heartBandMax() const;
    QVariant respiratoryBandMin() const;
    QVariant respiratoryBandMax() const;
    QString todayText() const;
    QString heartTitle() const;
    QString respiratoryTitle() const;
    QString dataButtonText() const;
    QString areaText() const;
    QString barText() const;
    QString disclaimerText() const;

    // The section's item: the history load starts after its window's next
    // frame, once in the model's life.
    Q_INVOKABLE void attach(QQuickItem* item);
    bool historyRequested() const { return m_historyRequested; }

signals:
    void contentChanged();

private:
    void requestHistoryAfterFrame(QQuickItem* item);

    ProviderContainer& m_container;
    std::optional<TractivePet> m_pet;
    QColor m_accent;
    bool m_historyRequested = false;
    bool m_waitingForFrame = false;
};
