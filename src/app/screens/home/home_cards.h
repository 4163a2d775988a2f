#pragma once
// The home's own cards in the empty home's column and which of the other
// modules' cards are placed: the issues banner, the activity bar (the
// server's figures, fetched once) and the "Start a group chat" card.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

// 1,500,000 -> "1.5M", 12,345 -> "12.3k", 999 -> "999".
QString compactCount(double value);

class HomeCardsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home")
    Q_PROPERTY(bool showKittenTrackerSlot READ showKittenTrackerSlot NOTIFY slotsChanged)
    // The pets card waits for its first pet list (its loader turns only then).
    Q_PROPERTY(bool kittenCardLoading READ kittenCardLoading NOTIFY slotsChanged)
    Q_PROPERTY(bool showHealthCard READ showHealthCard NOTIFY slotsChanged)
    Q_PROPERTY(bool showActivityCard READ showActivityCard NOTIFY slotsChanged)
    Q_PROPERTY(bool showGroupChatCard READ showGroupChatCard NOTIFY slotsChanged)
    // Empty while the device issue log is.
    Q_PROPERTY(QString issuesText READ issuesText NOTIFY issuesChanged)
    // "loading", "failed" or "data".
    Q_PROPERTY(QString statsStatus READ statsStatus NOTIFY statsChanged)
    Q_PROPERTY(bool offline READ offline NOTIFY statsChanged)
    Q_PROPERTY(QString activityTitle READ activityTitle NOTIFY textsChanged)
    // {icon, color, label} per chip, in order.
    Q_PROPERTY(QVariantList activityChips READ activityChips NOTIFY statsChanged)
    Q_PROPERTY(QString newGroupTitle READ newGroupTitle NOTIFY textsChanged)
    Q_PROPERTY(QString newGroupBody READ newGroupBody NOTIFY textsChanged)

public:
    explicit HomeCardsModel(ProviderContainer& container, QObject* parent = nullptr);

    bool showKittenTrackerSlot() const;
    bool kittenCardLoading() const;
    bool showHealthCard() const;
    bool showActivityCard() const;
    bool showGroupChatCard() const;
    QString issuesText() const;
    QString statsStatus() const;
    bool offline() const;
    QString activityTitle() const;
    QVariantList activityChips() const;
    QString newGroupTitle() const;
    QString newGroupBody() const;

    // The activity bar appeared: the figures are fetched the first time.
    Q_INVOKABLE void loadStats();
    Q_INVOKABLE void openIssueLog();

signals:
    void slotsChanged();
    void issuesChanged();
    void statsChanged();
    void textsChanged();

private:
    ProviderContainer& m_container;
};
