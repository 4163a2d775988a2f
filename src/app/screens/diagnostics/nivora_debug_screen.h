#pragma once
// The persona's recent runs as the server recorded them: how each ended,
// how long it took, its tools, the raw reply beside what was posted and its
// phases. Administrators refresh the list and clear it on the server.

#include "core/base/providers.h"
#include "core/diagnostics/diagnostics_records.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QTimeZone>
#include <QVariantList>
#include <QVariantMap>

class LocalizationsNotifier;

// "OK", "Failed", "Skipped (<reason>)" ("?" without one), "In progress…",
// else the status itself; and its colour (ARGB text).
QString nivoraStatusLabel(const NivoraDebugLog& log, const LocalizationsNotifier& l10n);
QString nivoraStatusColor(const QString& status);
// One run as its card shows it: {id, label, color, subtitle, concurrent,
// rows: [{label, value, error}], raw, sent, phases: [line]}.
QVariantMap nivoraLogCard(const NivoraDebugLog& log, const LocalizationsNotifier& l10n,
                          const QTimeZone& zone);

class NivoraDebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // "loading", "failed", "empty" or "data".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QVariantList logs READ logs NOTIFY changed)

public:
    explicit NivoraDebugScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    QString state() const { return m_state; }
    QString errorText() const { return m_error; }
    QVariantList logs() const;

    Q_INVOKABLE void refresh();
    // After the confirmation: DELETE on the server, then a new load.
    Q_INVOKABLE void clear();

signals:
    void textsChanged();
    void changed();
    void refreshed();
    // The clearing ended, cleared or not (tests wait on it).
    void clearFinished();

private:
    ProviderContainer& m_container;
    QString m_state = QStringLiteral("loading");
    QString m_error;
    QList<NivoraDebugLog> m_logs;
    int m_serial = 0;
};
