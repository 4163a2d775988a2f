#pragma once
// What the home's update card shows: only while an update is available, is
// downloading or waits for the restart; otherwise it takes no room. A tap
// opens the update page.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class AppUpdateHomeCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through App.updateCard")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // The second line; for a download its parts below.
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(QString percent READ percent NOTIFY changed)
    Q_PROPERTY(QString received READ received NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString eta READ eta NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)

public:
    explicit AppUpdateHomeCardModel(ProviderContainer& container, QObject* parent = nullptr);

    // Starts following the update state (made on first use).
    void follow();

    bool shown() const;
    QString title() const;
    QString line() const;
    bool downloading() const;
    QString percent() const;
    QString received() const;
    QString total() const;
    QString eta() const;
    double fraction() const;

    Q_INVOKABLE void open();

signals:
    void changed();

private:
    ProviderContainer& m_container;
    bool m_following = false;
};
