#pragma once
// What the chat screen does with messages: the actions of a bubble's menu
// (reply, edit, delete, forward, save, retry, select, transcribe, translate)
// with their confirmations and toasts, and the multi-selection with its
// forward and delete. Reply and edit only announce the message: the
// composer takes them from there.
//
// A confirmation is a question the view shows (`confirmOpen`, its title and
// body) and answers through `answerConfirm`; anything but an explicit yes
// counts as no.
#include "core/base/providers.h"
#include "core/chat/chat_controller.h"
#include "models/message.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class ChatMessageActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its chat screen model")
    Q_PROPERTY(bool selectionMode READ selectionMode NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY confirmChanged)
    Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY confirmChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString forwardText READ forwardText NOTIFY textsChanged)
    Q_PROPERTY(QString deleteText READ deleteText NOTIFY textsChanged)

public:
    // The kinds of ChatMessageListModel::Action, in its order.
    enum Kind { Reply, Forward, Select, Save, Transcribe, Translate, Edit, Delete, Retry };
    Q_ENUM(Kind)

    ChatMessageActions(ProviderContainer& container, FamilyRef<ChatController> chat,
                       QObject* parent = nullptr);
    ~ChatMessageActions() override;

    bool selectionMode() const { return !m_selected.isEmpty(); }
    int selectedCount() const { return int(m_selected.size()); }
    QStringList selectedIds() const { return m_selected; }
    QString selectionTitle() const;
    bool confirmOpen() const { return static_cast<bool>(m_onConfirm); }
    QString confirmTitle() const { return m_confirmTitle; }
    QString confirmBody() const { return m_confirmBody; }
    QString cancelText() const;
    QString forwardText() const;
    QString deleteText() const;
    // How long transcribe and translate wait for the service before their
    // time-out toast (the client's slow-answer limit unless set).
    void setAnswerLimit(std::chrono::milliseconds limit) { m_answerLimit = limit; }

    // A bubble's menu action (or the retry tap) on the loaded message `messageId`.
    Q_INVOKABLE void handle(const QString& messageId, int kind);
    Q_INVOKABLE bool isSelected(const QString& messageId) const {
        return m_selected.contains(messageId);
    }
    Q_INVOKABLE void toggleSelect(const QString& messageId);
    Q_INVOKABLE void exitSelection();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void forwardSelected();
    // The open question's answer; a second answer does nothing.
    Q_INVOKABLE void answerConfirm(bool confirmed);

signals:
    void selectionChanged();
    void confirmChanged();
    void textsChanged();
    void replyRequested(const QString& messageId);
    void editRequested(const QString& messageId);

private:
    std::optional<Message> find(const QString& id) const;
    QString myId() const;
    void ask(QString title, QString body, std::function<void()> onConfirm);
    void setSelected(QStringList ids);
    void openForward(QList<Message> messages);
    void deleteOne(const QString& messageId);
    void retry(const QString& messageId);
    void save(const Message& message);
    void transcribe(const QString& messageId);
    void translate(const QString& messageId);

    ProviderContainer& m_container;
    FamilyRef<ChatController> m_chat;
    QStringList m_selected;
    QString m_confirmTitle;
    QString m_confirmBody;
    std::function<void()> m_onConfirm;
    std::chrono::milliseconds m_answerLimit;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
