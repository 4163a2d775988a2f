#pragma once
// What the Home tab's empty home shows besides its cards: the header (the
// date, the greeting for the hour, the user's first name), the strip of
// people to talk to and the banner of connection requests from others.

#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

#include <memory>

class AppTimer;

// The part of a display name before its first space (all of it without one).
QString firstNameOf(const QString& displayName);

struct PersonChipRow {
    QString id;
    QString firstName;
    QVariantMap user;
    bool showPresence = false;
    bool operator==(const PersonChipRow&) const = default;
};

// The people strip: the active people other than the signed-in user, bots
// first, then those online, then by name. Follows the user and connection
// lists by diff.
class PeopleStripModel : public KeyedListModel<PersonChipRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
public:
    enum Role { UserIdRole = Qt::UserRole + 1, FirstNameRole, UserRole, ShowPresenceRole };
    Q_ENUM(Role)
    using KeyedListModel<PersonChipRow>::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(QList<PersonChipRow> rows) { applyRows(std::move(rows)); }

protected:
    QString keyOf(const PersonChipRow& row) const override { return row.id; }
};

class WindowsHomeTabModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    Q_PROPERTY(QString dateText READ dateText NOTIFY headerChanged)
    Q_PROPERTY(QString greeting READ greeting NOTIFY headerChanged)
    Q_PROPERTY(QString firstName READ firstName NOTIFY headerChanged)
    // "loading" (room kept), "shown", or "none" (failed, or nobody to show).
    Q_PROPERTY(QString peopleStatus READ peopleStatus NOTIFY peopleChanged)
    Q_PROPERTY(QString peopleTitle READ peopleTitle NOTIFY headerChanged)
    Q_PROPERTY(PeopleStripModel* people READ people CONSTANT)
    // Empty: no open request from anyone.
    Q_PROPERTY(QString requestsText READ requestsText NOTIFY requestsChanged)

public:
    explicit WindowsHomeTabModel(ProviderContainer& container, QObject* parent = nullptr);
    ~WindowsHomeTabModel() override;

    QString dateText() const;
    QString greeting() const;
    QString firstName() const;
    QString peopleStatus() const { return m_peopleStatus; }
    QString peopleTitle() const;
    PeopleStripModel* people() const { return m_people; }
    QString requestsText() const { return m_requestsText; }

signals:
    void headerChanged();
    void peopleChanged();
    void requestsChanged();

private:
    void schedulePeople();
    void rebuildPeople();
    void rebuildRequests();

    ProviderContainer& m_container;
    PeopleStripModel* m_people = nullptr;
    QString m_peopleStatus = QStringLiteral("loading");
    QString m_requestsText;
    std::unique_ptr<AppTimer> m_minuteTick;
    bool m_peopleQueued = false;
};
