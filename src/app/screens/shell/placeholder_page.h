#pragma once
// The model of the page that stands in for a screen not built yet, so that
// navigation to it works: its title and a short note.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class LocalizationsNotifier;

class PlaceholderPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString comingSoonText READ comingSoonText NOTIFY textsChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY textsChanged)

public:
    PlaceholderPageModel(QString kind, LocalizationsNotifier& l10n, QObject* parent = nullptr);

    QString title() const;
    QString comingSoonText() const;
    QString backText() const;

signals:
    void textsChanged();

private:
    QString m_kind;
    LocalizationsNotifier& m_l10n;
};
