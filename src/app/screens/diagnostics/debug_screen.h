#pragma once
// The diagnostic screen's entries into the device's own logs: the issue log
// and the offline-state log. The device card, the link-scan card, the weather
// usage card and the administrators' background jobs are not here yet.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

class LocalizationsNotifier;

class DebugScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString issueLogTitle READ issueLogTitle NOTIFY textsChanged)
    Q_PROPERTY(QString issueLogSubtitle READ issueLogSubtitle NOTIFY textsChanged)
    Q_PROPERTY(QString offlineTitle READ offlineTitle NOTIFY textsChanged)
    Q_PROPERTY(QString offlineSubtitle READ offlineSubtitle NOTIFY textsChanged)

public:
    explicit DebugScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QString title() const;
    QString issueLogTitle() const;
    QString issueLogSubtitle() const;
    QString offlineTitle() const;
    QString offlineSubtitle() const;

signals:
    void textsChanged();

private:
    LocalizationsNotifier& m_l10n;
};
