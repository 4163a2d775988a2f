#pragma once
// What the server says over a chat's messages: the persona's activity banner
// (only in a conversation with a bot member) and the deploy warning bubble,
// which shrinks into a pill 5 s after it shows and opens again on a tap of
// the pill or when the deployment's phase changes.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class AppTimer;
class ChatHeaderModel;

class ChatServerNoticesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the chat screen's model")
    // The banner is laid over the list at all (a bot is a member).
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged)
    Q_PROPERTY(bool activityActive READ activityActive NOTIFY bannerChanged)
    Q_PROPERTY(QString activityTitle READ activityTitle NOTIFY bannerChanged)
    // Empty when there is none to draw.
    Q_PROPERTY(QString activityDetail READ activityDetail NOTIFY bannerChanged)
    Q_PROPERTY(bool deployActive READ deployActive NOTIFY deployChanged)
    Q_PROPERTY(bool deployPending READ deployPending NOTIFY deployChanged)
    Q_PROPERTY(QString deployTitle READ deployTitle NOTIFY deployChanged)
    Q_PROPERTY(QString deploySubtitle READ deploySubtitle NOTIFY deployChanged)
    // Where the bubble is heading: the pill (true) or open (false).
    Q_PROPERTY(bool deployCompact READ deployCompact NOTIFY deployChanged)

public:
    static constexpr int kCompactAfterMs = 5000;

    ChatServerNoticesModel(ProviderContainer& container, QString conversationId,
                           ChatHeaderModel* header, QObject* parent = nullptr);
    ~ChatServerNoticesModel() override;

    bool bannerShown() const;
    bool activityActive() const;
    QString activityTitle() const;
    QString activityDetail() const;
    bool deployActive() const;
    bool deployPending() const;
    QString deployTitle() const;
    QString deploySubtitle() const;
    bool deployCompact() const { return m_compact; }

    // A tap on the bubble, with how far its shrinking has come (0 open, 1
    // the pill): a bubble on its way to the pill opens again.
    Q_INVOKABLE void deployTapped(double compactProgress);

signals:
    void bannerChanged();
    void deployChanged();

private:
    void onDeploy();
    void scheduleCompact();
    void expandFromCompact();

    ProviderContainer& m_container;
    QString m_conversationId;
    QPointer<ChatHeaderModel> m_header;
    std::unique_ptr<AppTimer> m_compactTimer;
    bool m_compact = false;
    bool m_wasActive = false;
    bool m_wasPending = true;
};
