#pragma once
// Zone alerts about the pets ("kitten:alert") shown inside the open chat:
// while the in-chat switch is on and a conversation is on screen, an alert
// is shown for 7.5 s; a newer one replaces it and starts the time again.

#include "core/base/providers.h"
#include "models/kitten_records.h"

#include <memory>
#include <optional>

class AppTimer;
class JsonNode;

struct KittenInChatAlert {
    QString title;
    QString body;
    KittenAlertCategory category = KittenAlertCategory::other;
    bool operator==(const KittenInChatAlert&) const = default;
};

// "enter_danger", "leave_danger", "enter_safe"; anything else is other.
KittenAlertCategory kittenAlertCategoryFromWire(const QString& text);

// The alert in a "kitten:alert" payload, or none when its title or body is
// missing or blank. A "title", "body", "petId" or "alertCategory" that is
// not a text throws RecordParseError.
std::optional<KittenInChatAlert> kittenInChatAlertFromPayload(const JsonNode& payload);

class KittenInChatAlertNotifier : public StateNotifier<std::optional<KittenInChatAlert>> {
    Q_OBJECT
public:
    static constexpr int kShowMs = 7500;

    explicit KittenInChatAlertNotifier(ProviderContainer& container);
    ~KittenInChatAlertNotifier() override;

    // Shows the alert (replacing any shown one) and hides it after 7.5 s.
    void show(const KittenInChatAlert& alert);
    // Hides it at once.
    void dismiss();

private:
    void onPayload(const JsonNode& payload);

    ProviderContainer& m_container;
    std::unique_ptr<AppTimer> m_hideTimer;
};

extern const Provider<KittenInChatAlertNotifier> kittenInChatAlertProvider;
// Read by the root, so the alert notifier listens for the whole run.
extern const Provider<QObject> kittenInChatAlertBootstrapProvider;
