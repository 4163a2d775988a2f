#pragma once
// Who may not see the signed-in user's presence (online state and last-seen
// time), and the clients another person has connected right now.
#include "core/base/async_value.h"
#include "core/base/providers.h"

#include <QCoro/QCoroTask>

#include <QSet>
#include <QStringList>

#include <memory>

using PrivacySettingsState = AsyncValue<QSet<QString>>;

// Fetched on first read and kept for the whole run.
class PrivacySettingsNotifier : public StateNotifier<PrivacySettingsState> {
    Q_OBJECT
public:
    explicit PrivacySettingsNotifier(ProviderContainer& container);
    ~PrivacySettingsNotifier() override;

    // Sends the change, then takes the freshly fetched set and reloads the
    // user list. The state keeps the old set until then; a failed request
    // throws and leaves it unchanged.
    QCoro::Task<void> setHideSeenFrom(QString userId, bool hidden);

private:
    QCoro::Task<void> build();
    QCoro::Task<QSet<QString>> fetch();

    ProviderContainer& m_container;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Provider<PrivacySettingsNotifier> privacySettingsProvider;

// A person's connected client labels in the server's order; fetched once when
// the member is made (a page holds it while it is open).
using ActiveClientsState = AsyncValue<QStringList>;
class ContactActiveClientsNotifier : public StateNotifier<ActiveClientsState> {
    Q_OBJECT
public:
    ContactActiveClientsNotifier(ProviderContainer& container, QString userId);
    ~ContactActiveClientsNotifier() override;

private:
    QCoro::Task<void> load(ProviderContainer* container, QString userId);
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

extern const Family<ContactActiveClientsNotifier, QString> contactActiveClientsProvider;

// The labels worth showing: trimmed, without blanks and without "unknown" in
// any letter case.
QStringList usefulClientLabels(const QStringList& labels);
