#pragma once
// The signed-in home: its two tabs (Home and Server), what the Home tab's
// main panel shows (nothing: the empty home; a conversation id; or one of the
// reserved ids of the media bank, the notes and the board), the back handling
// the navigator hands to it, saving the position on every change and
// restoring it once per process, and the targets of tapped notifications.
//
// A conversation that is not in the conversation list (left, removed, deleted
// for oneself, or named by a stale notification) does not stay selected: once
// a list fetched from the server lacks it, the home shows the empty home.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppTimer;
class ConnectionRequestsModel;
class DesktopLeftRailModel;
class HomeCardsModel;
class HomeUpcomingTicketCardModel;
class KittenHomeCardModel;
class KittenWeightDiffCardModel;
class StatsScreenModel;
class WindowsHomeTabModel;

class HomeScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_MOC_INCLUDE("widgets/home/desktop_left_rail_model.h")
    Q_MOC_INCLUDE("screens/home/windows_home_tab.h")
    Q_MOC_INCLUDE("screens/home/home_cards.h")
    Q_MOC_INCLUDE("screens/home/home_ticket_card.h")
    Q_MOC_INCLUDE("screens/home/kitten_home_card.h")
    Q_MOC_INCLUDE("widgets/pet_health/kitten_weight_diff_card.h")
    Q_MOC_INCLUDE("screens/people/connection_requests.h")
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(int homeTab READ homeTab NOTIFY positionChanged)
    // null: the empty home; else a conversation id or a reserved panel id.
    Q_PROPERTY(QVariant selectedId READ selectedId NOTIFY positionChanged)
    // "empty", "mediabank", "notes", "board" or "chat".
    Q_PROPERTY(QString panelKind READ panelKind NOTIFY positionChanged)
    Q_PROPERTY(bool barVisible READ barVisible NOTIFY positionChanged)
    Q_PROPERTY(QString homeTabText READ homeTabText NOTIFY textsChanged)
    Q_PROPERTY(QString serverTabText READ serverTabText NOTIFY textsChanged)
    // The title of a module shown in the panel (media bank, notes, board).
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY positionChanged)
    Q_PROPERTY(QString closeText READ closeText NOTIFY textsChanged)
    Q_PROPERTY(QString comingSoonText READ comingSoonText NOTIFY textsChanged)
    Q_PROPERTY(DesktopLeftRailModel* rail READ rail CONSTANT)
    Q_PROPERTY(WindowsHomeTabModel* tab READ tab CONSTANT)
    Q_PROPERTY(HomeCardsModel* cards READ cards CONSTANT)
    Q_PROPERTY(HomeUpcomingTicketCardModel* ticket READ ticket CONSTANT)
    Q_PROPERTY(KittenHomeCardModel* kittens READ kittens CONSTANT)
    Q_PROPERTY(KittenWeightDiffCardModel* weightDiffs READ weightDiffs CONSTANT)
    Q_PROPERTY(ConnectionRequestsModel* connections READ connections CONSTANT)
    // The Server tab's statistics (polling only while that tab is shown).
    Q_PROPERTY(StatsScreenModel* stats READ stats CONSTANT)

public:
    static constexpr const char* kMediaBankId = "__mediabank__";
    static constexpr const char* kNotesId = "__notes__";
    static constexpr const char* kBoardId = "__board__";
    static constexpr int kMaxHomeTab = 1;
    static constexpr int kRestoreDelayMs = 2000;
    static constexpr int kStartupWorkDelayMs = 2000;

    // Binds the notification targets at once (a tap parked before the home
    // existed opens now); registers the back handler and the position saver
    // on the next turn of the event loop, then starts the one restore.
    explicit HomeScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~HomeScreenModel() override;

    bool signedIn() const;
    int homeTab() const { return m_homeTab; }
    QVariant selectedId() const;
    std::optional<QString> selection() const { return m_selectedId; }
    QString panelKind() const;
    bool barVisible() const { return !(m_homeTab == 0 && m_selectedId); }
    QString homeTabText() const;
    QString serverTabText() const;
    QString panelTitle() const;
    QString closeText() const;
    QString comingSoonText() const;

    DesktopLeftRailModel* rail() const { return m_rail; }
    WindowsHomeTabModel* tab() const { return m_tab; }
    HomeCardsModel* cards() const { return m_cards; }
    HomeUpcomingTicketCardModel* ticket() const { return m_ticket; }
    KittenHomeCardModel* kittens() const { return m_kittens; }
    KittenWeightDiffCardModel* weightDiffs() const { return m_weightDiffs; }
    ConnectionRequestsModel* connections() const { return m_connections; }
    StatsScreenModel* stats() const { return m_stats; }

    // A bottom bar item.
    Q_INVOKABLE void selectTab(int index);
    // The one way something is shown in the Home tab's panel; null or "" for
    // the empty home. The tab stays.
    Q_INVOKABLE void selectConversation(const QVariant& id);
    // Clears the selection, else goes from Server to Home; false when there
    // was nothing to undo.
    Q_INVOKABLE bool handleShellBack();
    // A person chip: the connection flow, opening the chat in the panel.
    Q_INVOKABLE void tapPerson(const QString& userId);
    Q_INVOKABLE void openNewGroup();

    void persistSessionPosition() const;

    // Whether a restore has been applied in this process (never reset).
    static bool sessionRestoreApplied();
    // For tests that start a fresh "process".
    static void resetSessionRestoreForTest();

    // Notification targets.
    void onNotificationConversation(const QString& conversationId);
    void onNotificationJournalTicket(const QString& ticketLocalId);
    void onNotificationKittenTracking();

signals:
    void signedInChanged();
    void positionChanged();
    void textsChanged();
    // The panel went back to the empty home: the view drops the keyboard focus.
    void dropFocus();
    // The one restore has run (applied or not); for tests.
    void restoreFinished();

private:
    void registerWithShell();
    void setPosition(int tab, std::optional<QString> selected);
    void dropFocusWhenShowingHome();
    bool isConversationSelection() const;
    void checkSelectionStillExists();
    void popToHome();
    QCoro::Task<void> maybeRestoreSession();
    QCoro::Task<void> openJournalTicket(QString ticketLocalId);

    ProviderContainer& m_container;
    int m_homeTab = 0;
    std::optional<QString> m_selectedId;
    DesktopLeftRailModel* m_rail = nullptr;
    WindowsHomeTabModel* m_tab = nullptr;
    HomeCardsModel* m_cards = nullptr;
    StatsScreenModel* m_stats = nullptr;
    HomeUpcomingTicketCardModel* m_ticket = nullptr;
    KittenHomeCardModel* m_kittens = nullptr;
    KittenWeightDiffCardModel* m_weightDiffs = nullptr;
    ConnectionRequestsModel* m_connections = nullptr;
    std::unique_ptr<AppTimer> m_startupWork;
    bool m_registered = false;
    bool m_confirmingSelection = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
