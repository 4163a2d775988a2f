/*
 * Supplies the texts and flags of two notices laid over a chat: the activity banner and the deploy
 * bubble. The getters read the providers afresh, so a change there only needs bannerChanged or
 * deployChanged to make QML ask again. Kept here are the pill flag, its timer and the last seen
 * active and pending flags. Deploy changes go through onDeploy, which compares them with those
 * flags to start, restart or stop the countdown to the pill.
 */
#include "screens/chat/chat_server_notices.h"

#include "core/base/clock.h"
#include "core/shell/localizations.h"
#include "core/weather/deploy_warning.h"
#include "core/weather/nivora_server_activity.h"
#include "l10n/text_pair.h"
#include "screens/chat/chat_header.h"

namespace {
namespace NoticeTexts {
const TextPair working{"Working on the server\u2026", "A szerveren dolgozik\u2026"};
const TextPair pendingTitle{"Scheduled Server deploy on the way..",
                            "\u00DCtemezett szerver telep\u00EDt\u00E9s \u00FAton.."};
const TextPair pendingSubtitle{"You might experience interruptions",
                               "El\u0151fordulhatnak megszak\u00EDt\u00E1sok"};
const TextPair successTitle{"Server deployment successfully finished",
                            "A szerver telep\u00EDt\u00E9se sikeresen befejez\u0151d\u00F6tt"};
}  // namespace NoticeTexts
}  // namespace

ChatServerNoticesModel::ChatServerNoticesModel(ProviderContainer& container, QString conversationId,
                                               ChatHeaderModel* header, QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    m_compactTimer = container.read(clockProvider).clock().createTimer(this);
    m_compactTimer->setSingleShot(true);
    // The check keeps a timeout without an active warning from setting the pill flag.
    connect(m_compactTimer.get(), &AppTimer::timeout, this, [this] {
        if (!deployActive()) return;
        m_compact = true;
        emit deployChanged();
    });
    container.read(nivoraServerActivityProvider).listen(this, [this](const auto&, const auto&) {
        emit bannerChanged();
    });
    container.read(deployWarningProvider).listen(this, [this](const auto&, const auto&) {
        onDeploy();
    });
    // The banner depends on the header's members, so header changes are passed on. A null header
    // is accepted and keeps the banner hidden.
    if (header)
        connect(header, &ChatHeaderModel::changed, this, &ChatServerNoticesModel::bannerChanged);
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit bannerChanged();
        emit deployChanged();
    });
    m_header = header;
    // Picks up a warning that was already active before the listener was added. m_wasActive is
    // still false, so its countdown starts here.
    onDeploy();
}

ChatServerNoticesModel::~ChatServerNoticesModel() {
    m_compactTimer->stop();
}

bool ChatServerNoticesModel::bannerShown() const {
    return m_header && m_header->hasBotMember();
}

bool ChatServerNoticesModel::activityActive() const {
    return m_container.read(nivoraServerActivityProvider).activityFor(m_conversationId).has_value();
}

QString ChatServerNoticesModel::activityTitle() const {
    const auto activity =
        m_container.read(nivoraServerActivityProvider).activityFor(m_conversationId);
    if (activity && !activity->title.isEmpty()) return activity->title;
    return m_container.read(appLocalizationsProvider).text(NoticeTexts::working);
}

QString ChatServerNoticesModel::activityDetail() const {
    const auto activity =
        m_container.read(nivoraServerActivityProvider).activityFor(m_conversationId);
    // A detail of spaces only comes out empty, which QML takes as nothing to draw.
    return activity && activity->detail ? activity->detail->trimmed() : QString();
}

bool ChatServerNoticesModel::deployActive() const {
    return m_container.read(deployWarningProvider).state().active;
}

bool ChatServerNoticesModel::deployPending() const {
    return m_container.read(deployWarningProvider).state().phase == DeployWarningPhase::pending;
}

// A phase other than pending gives the finished title, so the text has meaning only while
// deployActive() is true.
QString ChatServerNoticesModel::deployTitle() const {
    return m_container.read(appLocalizationsProvider)
        .text(deployPending() ? NoticeTexts::pendingTitle : NoticeTexts::successTitle);
}

QString ChatServerNoticesModel::deploySubtitle() const {
    return deployPending()
               ? m_container.read(appLocalizationsProvider).text(NoticeTexts::pendingSubtitle)
               : QString();
}

void ChatServerNoticesModel::onDeploy() {
    const bool active = deployActive();
    const bool pending = deployPending();
    if (!active) {
        // The bubble goes; the next warning starts open.
        m_compactTimer->stop();
        m_compact = false;
    } else if (!m_wasActive) {
        m_compact = false;
        scheduleCompact();
    } else if (pending != m_wasPending) {
        // A phase change reopens the bubble for a full countdown: with a change at 3 s, the pill
        // comes at 8 s instead of 5 s.
        expandFromCompact();
    }
    // Stored only after the branches above, which need the previous values.
    m_wasActive = active;
    m_wasPending = pending;
    emit deployChanged();
}

void ChatServerNoticesModel::scheduleCompact() {
    m_compactTimer->stop();
    m_compactTimer->start(kCompactAfterMs);
}

// Emits nothing itself: both callers emit deployChanged afterwards.
void ChatServerNoticesModel::expandFromCompact() {
    m_compactTimer->stop();
    m_compact = false;
    scheduleCompact();
}

void ChatServerNoticesModel::deployTapped(double compactProgress) {
    // Progress up to 0.05 counts as open: a tap at 0.03 does nothing, one at 0.4 reopens the
    // bubble.
    if (!deployActive() || compactProgress <= 0.05) return;
    expandFromCompact();
    emit deployChanged();
}
