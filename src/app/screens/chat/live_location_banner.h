#pragma once
// The running live shares of one chat, pinned under its header: one row per
// share in the order activeLiveLocationMessages gives, with its title (the
// user's own share or the sender's name), its time left (a ticking label),
// and Stop on the user's own shares. A tap opens the location viewer, a long
// press jumps to the message. The list is taken again from the chat's
// messages whenever the chat changes, so a share leaves as soon as its
// message ends. A change of names or language only redraws the rows of the
// list already taken: a share whose time ran out since then reads "Live
// location ended" until the chat changes.

#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "l10n/app_localizations.h"

#include <QtQml/qqmlregistration.h>
#include <QHash>
#include <QObject>
#include <QVariantList>

#include <functional>

class LiveLocationRemaining;

namespace LiveBannerTexts {
inline const TextPair ownTitle{"You're sharing live location", "Megosztod az élő helyzeted"};
inline const TextPair otherSuffix{" is sharing live location", " megosztja az élő helyzetét"};
inline const TextPair someone{"Someone", "Valaki"};
}  // namespace LiveBannerTexts

class LiveLocationBannerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat screen")
    // Each row: messageId, sessionId, own, title, lat, lng, mapKey,
    // showsRemaining, remaining (LiveLocationRemaining), status.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(QString stopText READ stopText NOTIFY rowsChanged)

public:
    LiveLocationBannerModel(ProviderContainer& container, ChatController& chat,
                            std::function<void(const QString&)> jump, QObject* parent = nullptr);
    ~LiveLocationBannerModel() override;

    QVariantList rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QString stopText() const;

    Q_INVOKABLE void stop(const QString& messageId);
    Q_INVOKABLE void open(const QString& messageId);
    Q_INVOKABLE void jump(const QString& messageId);

    // Takes the list again from the chat's messages and builds its rows.
    void rebuild();
    // Builds the rows of the list taken last, as they read now.
    void refreshRows();

signals:
    void rowsChanged();

private:
    std::optional<Message> shown(const QString& messageId) const;
    QString senderName(const QString& userId) const;

    ProviderContainer& m_container;
    ChatController& m_chat;
    std::function<void(const QString&)> m_jump;
    QVariantList m_rows;
    QList<Message> m_messages;
    QHash<QString, LiveLocationRemaining*> m_remaining;
};
