#pragma once
// What happens when the user taps a person: open the direct chat when the
// two may chat (a bot, two administrators, a connection), else, by what the
// server says about the two, offer to send a request, answer the other's
// request, or say that one is pending or was declined. Also the sheet of
// open requests from other people.
//
// The flow is C++ and asks its questions through ConnectionDialogs, so it runs
// the same behind the QML dialogs and behind a test's scripted answers.

#include "core/base/providers.h"
#include "models/app_user.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

struct ConnectionDialog {
    enum class Kind { request, incoming, declined };
    Kind kind = Kind::request;
    AppUser person;
    QString title;
    QString body;
    // {text, value} in order; the last one is the filled answer.
    QList<std::pair<QString, QString>> actions;
};

// Shows one dialog and returns the chosen value; none when dismissed.
class ConnectionDialogs {
public:
    virtual ~ConnectionDialogs() = default;
    virtual QCoro::Task<std::optional<QString>> ask(ConnectionDialog dialog) = 0;
};

// The services the flow uses, all long-lived; `openChatScreen` pushes the chat
// of a conversation as its own screen.
struct ConnectionFlowDeps {
    ProviderContainer* container = nullptr;
    ConnectionDialogs* dialogs = nullptr;
    std::function<void(const QString&)> openChatScreen;
};

// `context` is the view the flow started from: once it is gone the flow stops
// quietly. `onConversationOpened`, when given, receives the conversation
// instead of a pushed chat screen.
QCoro::Task<void> handlePersonTap(ConnectionFlowDeps deps, QPointer<QObject> context,
                                  AppUser person,
                                  std::function<void(const QString&)> onConversationOpened = {});

// The three answers of the sheet. They report nothing and let a failure of
// the server call through.
QCoro::Task<void> acceptFromSheet(ConnectionFlowDeps deps, QPointer<QObject> context,
                                  UserConnection connection);
QCoro::Task<void> declineFromSheet(ConnectionFlowDeps deps, QString connectionId, bool silent);

QVariantMap personToVariant(const AppUser& user);

// The QML side: the dialog on screen and the sheet of open requests.
class ConnectionRequestsModel : public QObject, public ConnectionDialogs {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that hosts the connection dialogs")
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogBody READ dialogBody NOTIFY dialogChanged)
    Q_PROPERTY(QVariantMap dialogPerson READ dialogPerson NOTIFY dialogChanged)
    Q_PROPERTY(QVariantList dialogActions READ dialogActions NOTIFY dialogChanged)
    Q_PROPERTY(bool sheetOpen READ sheetOpen NOTIFY sheetChanged)
    Q_PROPERTY(QVariantList sheetRows READ sheetRows NOTIFY sheetChanged)

public:
    explicit ConnectionRequestsModel(ProviderContainer& container,
                                     std::function<void(const QString&)> openChatScreen = {},
                                     QObject* parent = nullptr);
    ~ConnectionRequestsModel() override;

    QCoro::Task<std::optional<QString>> ask(ConnectionDialog dialog) override;

    bool dialogOpen() const { return m_dialog.has_value(); }
    QString dialogTitle() const { return m_dialog ? m_dialog->title : QString(); }
    QString dialogBody() const { return m_dialog ? m_dialog->body : QString(); }
    QVariantMap dialogPerson() const;
    QVariantList dialogActions() const;
    bool sheetOpen() const { return m_sheetOpen; }
    QVariantList sheetRows() const { return m_sheetRows; }
    // The sheet's fixed texts by key ("sheetHeader", "accept", ...).
    Q_INVOKABLE QString label(const QString& key) const;

    // A person tile (or chip) was tapped.
    Q_INVOKABLE void tapPerson(const QString& userId);
    // The dialog's answer: a value, or "" when it was dismissed.
    Q_INVOKABLE void answer(const QString& value);
    // The requests banner: opens the sheet unless there is no open request.
    Q_INVOKABLE void openIncomingSheet();
    Q_INVOKABLE void closeSheet();
    // One of the sheet's buttons: "accept", "decline" or "silent"; closes it.
    Q_INVOKABLE void answerFromSheet(const QString& connectionId, const QString& value);

signals:
    void dialogChanged();
    void sheetChanged();
    void answered(const QString& value);
    // A flow started here has ended (tests wait on it).
    void flowFinished();

private:
    ConnectionFlowDeps deps();

    ProviderContainer& m_container;
    std::function<void(const QString&)> m_openChatScreen;
    std::optional<ConnectionDialog> m_dialog;
    bool m_sheetOpen = false;
    QVariantList m_sheetRows;
    QList<UserConnection> m_sheetConnections;
};
