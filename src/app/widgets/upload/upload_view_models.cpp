/*
 * Turns the upload queue's published jobs into what the upload views show. Free functions do the
 * wording and arithmetic, and two QML models keep the results: one lists jobs as rows, the other
 * holds a chat badge's face and its panel's box. Both follow a shared view model that passes on
 * queue changes as a bare signal, so a model reads the queue's state again each time and
 * recomputes its values. Setters store the new input first and then run the same refresh, which
 * reads it from the members.
 */
#include "widgets/upload/upload_view_models.h"

#include "core/shell/localizations.h"
#include "core/upload/upload_texts.h"

#include <cmath>

// Does not clamp: 1.2 gives 120. uploadBadgeFace limits its value to 0..1 first, while the two
// label functions pass a job's progress through as it is.
int uploadPercent(double progress) {
    return int(std::lround(progress * 100.0));
}

// The preparing texts apply whatever the job's kind. A job in another phase, queued included, gets
// the uploading text once it has a progress and `fallback` until then.
QString mediaUploadBarLabel(const AppLocalizations& l10n, const MediaUploadJobState& job,
                            const QString& fallback) {
    if (job.phase == MediaUploadPhase::preparing) {
        if (!job.progress) return l10n.text(UploadTexts::preparingVideo);
        return l10n.text(UploadTexts::preparingVideoAt) +
               QStringLiteral("%1%").arg(uploadPercent(*job.progress));
    }
    if (!job.progress) return fallback;
    return l10n.text(UploadTexts::uploadingOneOfOne) +
           QStringLiteral("%1%").arg(uploadPercent(*job.progress));
}

// Unlike the bar's label, this keeps the video wording for videos: another kind being prepared
// falls through to the last lines and shows a bare percent such as "42%", or the waiting text
// without progress.
QString mediaUploadRowStatus(const AppLocalizations& l10n, const MediaUploadJobState& job) {
    const QString waiting = l10n.text(UploadTexts::waiting);
    if (job.phase == MediaUploadPhase::queued) return waiting;
    if (job.phase == MediaUploadPhase::preparing && job.kind == MediaUploadKind::video) {
        if (!job.progress) return l10n.text(UploadTexts::preparingVideo);
        return l10n.text(UploadTexts::preparingVideoAt) +
               QStringLiteral("%1%").arg(uploadPercent(*job.progress));
    }
    if (job.phase == MediaUploadPhase::uploading) {
        if (!job.progress) return waiting;
        return l10n.text(UploadTexts::uploadingAt) +
               QStringLiteral("%1%").arg(uploadPercent(*job.progress));
    }
    if (!job.progress) return waiting;
    return QStringLiteral("%1%").arg(uploadPercent(*job.progress));
}

UploadBadgeFace uploadBadgeFace(const QList<MediaUploadJobState>& active, int& peak,
                                bool panelOpen) {
    UploadBadgeFace face;
    const int n = int(active.size());
    const MediaUploadJobState* running = nullptr;
    const MediaUploadJobState* queued = nullptr;
    // The first job being prepared or uploaded wins over the first queued one, wherever they stand
    // in the list. The pointers lead into `active`, so they hold only while it is unchanged.
    for (const auto& job : active) {
        if (!running &&
            (job.phase == MediaUploadPhase::preparing || job.phase == MediaUploadPhase::uploading))
            running = &job;
        if (!queued && job.phase == MediaUploadPhase::queued) queued = &job;
    }
    const MediaUploadJobState* current = running ? running : queued;
    double progress =
        running ? std::clamp(running->progress.value_or(0.0), 0.0, 1.0) : (queued ? 0.0 : 1.0);
    // Steps of 1/50 keep the closed badge's face equal between small advances, which spares
    // UploadBadgeModel a signal: 0.374 × 50 = 18.7 rounds to 19 and gives 0.38.
    if (!panelOpen) progress = n == 0 ? 0.0 : std::round(progress * 50.0) / 50.0;
    // An empty list resets the peak, so the next batch counts from 1 again. The index below needs
    // the updated peak: after three jobs with one done, n is 2, peak stays 3 and the badge reads
    // 2/3.
    peak = n == 0 ? 0 : std::max(peak, n);
    face.shown = n > 0;
    face.total = peak;
    face.index = n == 0 ? 0 : peak - n + 1;
    face.progress = progress;
    const QString percent = QStringLiteral("%1%").arg(uploadPercent(progress));
    if (!current) {
        face.phaseLine = percent;
        face.ring = BadgeRingStyle::idle;
    } else if (current->phase == MediaUploadPhase::preparing) {
        face.phaseLine = QStringLiteral("Prep ") + percent;
        // ringStyle() hands this enum out as an int, and its order matches the numbers UploadRing
        // takes (0, 1, 2); reordering one side alone would show the wrong ring.
        face.ring = current->kind == MediaUploadKind::video ? BadgeRingStyle::preparingVideo
                                                            : BadgeRingStyle::idle;
    } else if (current->phase == MediaUploadPhase::uploading) {
        face.phaseLine = QStringLiteral("Up ") + percent;
        face.ring = BadgeRingStyle::uploading;
    } else {
        face.phaseLine = QStringLiteral("Wait");
        face.ring = BadgeRingStyle::idle;
    }
    return face;
}

// Sizes the panel to its rows, up to a share of the body's height and a fixed limit. Three jobs, a
// body of 700, a window of 800 and no keyboard: content is 71 + 258 + 2 = 331, the cap is min(364,
// 380), so the height is 331 and the top is (700 - 331) / 2 = 184.5.
UploadPanelBox uploadPanelBox(int jobs, double bodyHeight, double windowHeight,
                              double keyboardInset) {
    UploadPanelBox box;
    // A body under 55 % of the window is compact even with no inset reported: 400 of 800 is below
    // 440.
    box.compact = keyboardInset > 50 || bodyHeight < 0.55 * windowHeight;
    const double content = jobs == 0 ? 57.0 : 71.0 + 86.0 * jobs + (jobs - 1);
    const double cap =
        box.compact ? std::min(0.38 * bodyHeight, 260.0) : std::min(0.52 * bodyHeight, 380.0);
    box.height = std::min(content, cap);
    // A compact panel sits 8 above the body's bottom edge where there is room: body 400 and height
    // 152 give 240. The inner max keeps the upper bound from falling below 4, as std::clamp is
    // undefined when its bounds cross.
    box.top = box.compact ? std::clamp(bodyHeight - box.height - 8, 4.0,
                                       std::max(4.0, bodyHeight - box.height))
                          : (bodyHeight - box.height) / 2;
    return box;
}

const Provider<UploadQueueViewModel> uploadQueueViewModelProvider{[](ProviderContainer& c) {
    return std::make_unique<UploadQueueViewModel>(c.read(mediaUploadQueueProvider),
                                                  c.read(appLocalizationsProvider));
}};

// Keeps references, so the queue and the localizations must outlive this object.
UploadQueueViewModel::UploadQueueViewModel(MediaUploadQueueNotifier& queue,
                                           LocalizationsNotifier& l10n, QObject* parent)
    : QObject(parent), m_queue(queue), m_l10n(l10n) {
    m_l10n.onSwitch(this, [this] { emit textsChanged(); });
    connect(&m_queue, &NotifierBase::changed, this, &UploadQueueViewModel::jobsChanged);
}

const AppLocalizations& UploadQueueViewModel::texts() const {
    return m_l10n.texts();
}
QString UploadQueueViewModel::cancelText() const {
    return m_l10n.text(UploadTexts::cancel);
}
QString UploadQueueViewModel::backgroundText() const {
    return m_l10n.text(UploadTexts::background);
}
QString UploadQueueViewModel::cancelAllText() const {
    return m_l10n.text(UploadTexts::cancelAll);
}
QString UploadQueueViewModel::panelTitle() const {
    return m_l10n.text(UploadTexts::backgroundUploads);
}
QString UploadQueueViewModel::mediaBankTitle() const {
    return m_l10n.text(UploadTexts::mediaBankUploading);
}
QString UploadQueueViewModel::barFallback() const {
    return m_l10n.text(UploadTexts::barFallback);
}

UploadJobListModel::UploadJobListModel(QObject* parent) : QAbstractListModel(parent) {}

// The old connections go first, or the former source would still trigger refreshes here. A null
// source is allowed: selected() then yields nothing and refresh() removes the rows.
void UploadJobListModel::setSource(UploadQueueViewModel* source) {
    if (m_source == source) return;
    disconnect(m_sourceConnection);
    disconnect(m_textsConnection);
    m_source = source;
    if (source) {
        m_sourceConnection =
            connect(source, &UploadQueueViewModel::jobsChanged, this, &UploadJobListModel::refresh);
        // A language switch leaves the jobs equal, so refresh() would find no row to update. The
        // two roles with translated text are announced by hand instead, and rowsUpdated has
        // barLabel read again.
        m_textsConnection = connect(source, &UploadQueueViewModel::textsChanged, this, [this] {
            if (!m_rows.isEmpty())
                emit dataChanged(index(0), index(int(m_rows.size()) - 1),
                                 {KindLabelRole, StatusRole});
            emit rowsUpdated();
        });
    }
    emit sourceChanged();
    refresh();
}

void UploadJobListModel::setFilter(Filter filter) {
    if (m_filter == filter) return;
    m_filter = filter;
    emit filterChanged();
    refresh();
}

void UploadJobListModel::setConversationId(const QString& id) {
    if (m_conversationId == id) return;
    m_conversationId = id;
    emit filterChanged();
    refresh();
}

void UploadJobListModel::setForegroundKey(const QString& key) {
    if (m_foregroundKey == key) return;
    m_foregroundKey = key;
    emit filterChanged();
    refresh();
}

QList<MediaUploadJobState> UploadJobListModel::selected() const {
    if (!m_source) return {};
    const QList<MediaUploadJobState>& jobs = m_source->queue().state();
    switch (m_filter) {
        case Filter::All:
            return jobs;
        case Filter::Chat:
            return activeChatUploadJobs(jobs, m_conversationId);
        case Filter::MediaBank: {
            QList<MediaUploadJobState> out;
            for (const auto& job : activeMediaBankUploadJobs(jobs))
                if (!job.foregroundKey) out.append(job);
            return out;
        }
        case Filter::Foreground:
            // Gives at most one row, since the search ends at the first match; a job without a key
            // matches nothing.
            for (const auto& job : jobs)
                if (job.isActive() && job.foregroundKey == m_foregroundKey) return {job};
            return {};
    }
    return {};
}

// Brings m_rows to `next` by single removals, updates and insertions rather than a model reset,
// which would make views rebuild their delegates. Jobs are matched by id: rows A, B, C and a next
// of A, C, D remove B, keep A and C, and insert D at 2.
void UploadJobListModel::refresh() {
    const QList<MediaUploadJobState> next = selected();
    const int before = int(m_rows.size());
    // Rows that left, from the end so indexes stay valid.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        const QString& id = m_rows[i].id;
        const bool kept =
            std::any_of(next.cbegin(), next.cend(), [&](const auto& job) { return job.id == id; });
        if (kept) continue;
        beginRemoveRows({}, i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // The rows left are in queue order, as `next` is: walk both.
    for (int i = 0; i < next.size(); ++i) {
        // Holds only while ids are unique and kept jobs stay in the same relative order. With rows
        // A, B and a next of B, A, a second B would go in before A and the old one would stay at
        // the end.
        if (i < m_rows.size() && m_rows[i].id == next[i].id) {
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        beginInsertRows({}, i, i);
        m_rows.insert(i, next[i]);
        endInsertRows();
    }
    // Compares sizes only, so one job leaving as another joins signals no new count. rowsUpdated
    // goes out regardless, because the first row's label and progress can change while the count
    // does not.
    if (before != m_rows.size()) emit countChanged();
    emit rowsUpdated();
}

QString UploadJobListModel::barLabel() const {
    if (!m_source || m_rows.isEmpty()) return m_source ? m_source->barFallback() : QString();
    return mediaUploadBarLabel(m_source->texts(), m_rows.first(), m_source->barFallback());
}

// Gives -1 without a row or a progress; UploadTrack reads a negative value as no progress.
double UploadJobListModel::firstProgress() const {
    if (m_rows.isEmpty() || !m_rows.first().progress) return -1;
    return *m_rows.first().progress;
}

int UploadJobListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant UploadJobListModel::data(const QModelIndex& index, int role) const {
    // If the source is destroyed, m_source turns null while the rows remain until the next
    // refresh, so they answer with empty values.
    if (!index.isValid() || index.row() >= m_rows.size() || !m_source) return {};
    const MediaUploadJobState& job = m_rows[index.row()];
    switch (role) {
        case JobIdRole:
            return job.id;
        case LabelRole:
            return job.label;
        case KindLabelRole:
            return mediaUploadKindLabel(m_source->texts(), job.kind);
        case KindRole: {
            // Indexed by the enum's value: entries must follow MediaUploadKind's order, and a new
            // kind needs one here.
            static const char* names[] = {"image", "video", "audio", "file"};
            return QString::fromLatin1(names[int(job.kind)]);
        }
        case StatusRole:
            return mediaUploadRowStatus(m_source->texts(), job);
        case ProgressRole:
            return job.progress.value_or(-1.0);
        case PhaseRole:
            return int(job.phase);
        case LocalPathRole:
            return job.localPath;
        case ShowStillRole:
            return job.kind == MediaUploadKind::video && job.phase != MediaUploadPhase::preparing;
        default:
            return {};
    }
}

QHash<int, QByteArray> UploadJobListModel::roleNames() const {
    return {{JobIdRole, "jobId"}, {LabelRole, "label"},         {KindLabelRole, "kindLabel"},
            {KindRole, "kind"},   {StatusRole, "status"},       {ProgressRole, "progress"},
            {PhaseRole, "phase"}, {LocalPathRole, "localPath"}, {ShowStillRole, "showStill"}};
}

UploadBadgeModel::UploadBadgeModel(QObject* parent) : QObject(parent) {}

void UploadBadgeModel::setSource(UploadQueueViewModel* source) {
    if (m_source == source) return;
    disconnect(m_sourceConnection);
    m_source = source;
    if (source)
        m_sourceConnection =
            connect(source, &UploadQueueViewModel::jobsChanged, this, &UploadBadgeModel::refresh);
    emit sourceChanged();
    refresh();
}

void UploadBadgeModel::setConversationId(const QString& id) {
    if (m_conversationId == id) return;
    m_conversationId = id;
    emit sourceChanged();
    refresh();
}

void UploadBadgeModel::setPanelOpen(bool open) {
    if (m_panelOpen == open) return;
    m_panelOpen = open;
    refresh();
}

void UploadBadgeModel::setBodyHeight(double h) {
    if (qFuzzyCompare(m_bodyHeight, h)) return;
    m_bodyHeight = h;
    refresh();
}

void UploadBadgeModel::setWindowHeight(double h) {
    if (qFuzzyCompare(m_windowHeight, h)) return;
    m_windowHeight = h;
    refresh();
}

void UploadBadgeModel::setKeyboardInset(double inset) {
    if (qFuzzyCompare(m_keyboardInset, inset)) return;
    m_keyboardInset = inset;
    refresh();
}

QString UploadBadgeModel::countText() const {
    return QStringLiteral("%1/%2").arg(m_face.index).arg(m_face.total);
}

// uploadBadgeFace also updates m_peak, so a skipped refresh could miss the highest count. Face and
// box are compared and signalled apart: a progress step does not make the panel's bindings run
// again, nor a new height the badge's. Without a source the list is empty, which resets the peak.
void UploadBadgeModel::refresh() {
    const QList<MediaUploadJobState> active =
        m_source ? activeChatUploadJobs(m_source->queue().state(), m_conversationId)
                 : QList<MediaUploadJobState>{};
    const UploadBadgeFace face = uploadBadgeFace(active, m_peak, m_panelOpen);
    const int count = int(active.size());
    if (!(face == m_face) || count != m_jobCount) {
        m_face = face;
        m_jobCount = count;
        emit faceChanged();
    }
    const UploadPanelBox box = uploadPanelBox(count, m_bodyHeight, m_windowHeight, m_keyboardInset);
    if (box.height != m_box.height || box.top != m_box.top || box.compact != m_box.compact) {
        m_box = box;
        emit boxChanged();
    }
}
