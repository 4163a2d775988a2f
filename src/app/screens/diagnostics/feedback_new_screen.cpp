/*
 * Collects a new ticket's kind, text and optional attachment, then sends them in a background
 * coroutine. submit() raises the busy flags and hands copies of the input to feedbackSubmit(),
 * which uploads the file, creates the ticket and reports back through uploadFinished() and
 * submitFinished(). While m_submitting is set, the kind and the file can't be changed and a second
 * submit is ignored. The coroutines hold the model through a QPointer, because the page may be
 * closed while they wait. A successful submit closes the page with the result true, which the list
 * page takes as its cue to reload.
 */
#include "screens/diagnostics/feedback_new_screen.h"

#include "core/base/async.h"
#include "core/base/clock.h"
#include "core/diagnostics/feedback_tickets.h"
#include "core/net/api_client.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "core/shell/toasts.h"
#include "screens/diagnostics/feedback_texts.h"
#include "services/media/media_dialogs.h"
#include "services/upload/media_service.h"

#include <QFileInfo>
#include <QPointer>

namespace {
// In these pairs the English text comes first and the Hungarian second.
const TextPair kFeedbackNewTitle{"New ticket", "\u00DAj jegy"};
const TextPair kFeedbackSubmit{"Submit", "Bek\u00FCld\u00E9s"};
const TextPair kFeedbackTypeLabel{"Type", "T\u00EDpus"};
const TextPair kFeedbackDetailsLabel{"Details", "R\u00E9szletek"};
const TextPair kFeedbackDetailsHint{"Describe the bug or idea\u2026",
                                    "\u00CDrd le a hib\u00E1t vagy az \u00F6tletet\u2026"};
const TextPair kFeedbackAttachmentLabel{"Attachment", "Csatolm\u00E1ny"};
const TextPair kFeedbackAttachTitle{"Attach image or video",
                                    "K\u00E9p vagy vide\u00F3 csatol\u00E1sa"};
const TextPair kFeedbackAttachOptional{"Optional image or video",
                                       "Opcion\u00E1lis k\u00E9p vagy vide\u00F3"};
const TextPair kFeedbackRemove{"Remove", "Elt\u00E1vol\u00EDt\u00E1s"};
const TextPair kFeedbackUploading{"Uploading attachment\u2026",
                                  "Csatolm\u00E1ny felt\u00F6lt\u00E9se\u2026"};
const TextPair kFeedbackSubmitted{"Ticket submitted", "Jegy bek\u00FCldve"};
}  // namespace

FeedbackNewScreenModel::FeedbackNewScreenModel(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(container), m_l10n(container.read(appLocalizationsProvider)) {
    // A language switch touches nothing but texts(), so changed() is not needed here.
    connect(&m_l10n, &NotifierBase::changed, this, &FeedbackNewScreenModel::textsChanged);
}

FeedbackNewScreenModel::~FeedbackNewScreenModel() = default;

// The first five are the picture types that isImagePath() also lists; the other four are videos
// and get no preview. A new picture type has to be added in both places.
QStringList FeedbackNewScreenModel::attachmentExtensions() {
    return {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
            QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("mp4"),
            QStringLiteral("mov"),  QStringLiteral("webm"), QStringLiteral("mkv")};
}

bool FeedbackNewScreenModel::isImagePath(const QString& path) {
    // Lowercased first, so "Photo.JPG" counts as a picture. The suffixes include the dot, so a
    // file named just "png" does not, and neither does an empty path.
    const QString lower = path.toLower();
    for (const char* ext : {".jpg", ".jpeg", ".png", ".webp", ".gif"})
        if (lower.endsWith(QLatin1String(ext))) return true;
    return false;
}

void FeedbackNewScreenModel::setKind(const QString& kind) {
    // Anything other than "feature" falls back to "bug", so m_kind holds one of these two values.
    const QString next = kind == QLatin1String("feature") ? kind : QStringLiteral("bug");
    if (next == m_kind || m_submitting) return;
    m_kind = next;
    emit changed();
}

void FeedbackNewScreenModel::setDetails(const QString& details) {
    // Stops a two-way binding from a text field from echoing the same text back and forth.
    if (details == m_details) return;
    m_details = details;
    emit changed();
}

QUrl FeedbackNewScreenModel::previewUrl() const {
    // An empty URL covers both a video and no file at all; hasFile() tells the two apart.
    return isImagePath(m_pickedPath) ? QUrl::fromLocalFile(m_pickedPath) : QUrl();
}

QVariantMap FeedbackNewScreenModel::texts() const {
    return {{QStringLiteral("title"), m_l10n.text(kFeedbackNewTitle)},
            {QStringLiteral("submit"), m_l10n.text(kFeedbackSubmit)},
            {QStringLiteral("type"), m_l10n.text(kFeedbackTypeLabel)},
            {QStringLiteral("bug"), m_l10n.text(kFeedbackKindBug)},
            {QStringLiteral("feature"), m_l10n.text(kFeedbackKindFeature)},
            {QStringLiteral("details"), m_l10n.text(kFeedbackDetailsLabel)},
            {QStringLiteral("hint"), m_l10n.text(kFeedbackDetailsHint)},
            {QStringLiteral("attachment"), m_l10n.text(kFeedbackAttachmentLabel)},
            {QStringLiteral("attachTitle"), m_l10n.text(kFeedbackAttachTitle)},
            {QStringLiteral("attachOptional"), m_l10n.text(kFeedbackAttachOptional)},
            {QStringLiteral("remove"), m_l10n.text(kFeedbackRemove)},
            {QStringLiteral("uploading"), m_l10n.text(kFeedbackUploading)}};
}

void FeedbackNewScreenModel::setPickedFile(const QString& path) {
    // An empty path keeps the earlier choice; dropping the file is the job of removeFile().
    if (path.isEmpty() || m_submitting) return;
    m_pickedPath = path;
    m_pickedName = QFileInfo(path).fileName();
    emit changed();
}

namespace {
QCoro::Task<void> feedbackPickFile(MediaDialogs* dialogs, QString title,
                                   QPointer<FeedbackNewScreenModel> model) {
    auto picking =
        dialogs->openFile(std::move(title), FeedbackNewScreenModel::attachmentExtensions());
    const std::optional<QString> path = co_await std::move(picking);
    // The page may have closed while the dialog was open, which clears the QPointer. No path means
    // nothing was picked, and a file chosen earlier then stays.
    if (model && path) model->setPickedFile(*path);
}
}  // namespace

void FeedbackNewScreenModel::pickFile() {
    if (m_submitting) return;
    fireAndForget(feedbackPickFile(&m_container.read(mediaDialogsProvider),
                                   m_l10n.text(kFeedbackAttachTitle), QPointer(this)),
                  QStringLiteral("feedback attachment"));
}

void FeedbackNewScreenModel::removeFile() {
    if (m_submitting || m_pickedPath.isEmpty()) return;
    m_pickedPath.clear();
    m_pickedName.clear();
    emit changed();
}

namespace {
// The strings are taken by value because the coroutine runs on after submit() has returned. The
// container is a plain pointer and must outlive the whole upload and creation.
QCoro::Task<void> feedbackSubmit(ProviderContainer* container,
                                 QPointer<FeedbackNewScreenModel> model, QString text, QString kind,
                                 QString path, QString name) {
    // Stays false until the ticket has been created, so a failure in any earlier step is reported
    // as one.
    bool ok = false;
    try {
        std::optional<MediaInfo> media;
        // The upload has to come first, since its MediaInfo is passed to create(). Without a file,
        // media stays empty and the ticket is created straight away.
        if (!path.isEmpty()) {
            // The service lives in the coroutine's frame, so it survives the wait for the upload
            // below.
            MediaService service(container->read(apiProvider),
                                 &container->read(clockProvider).clock());
            UploadFileOptions options;
            options.fileName = name;
            auto uploading = service.uploadFile(path, options);
            MediaInfo uploaded = co_await std::move(uploading);
            media = uploaded;
            // The uploading state ends here, while m_submitting stays set until the ticket itself
            // is created.
            if (model) model->uploadFinished();
        }
        auto creating = container->read(feedbackTicketsProvider).create(text, kind, media);
        co_await std::move(creating);
        ok = true;
    } catch (const std::exception& e) {
        // An upload that throws also lands here and skips create(), so no ticket is filed without
        // its chosen file.
        qInfo() << "FeedbackNewScreen submit failed:" << e.what();
    }
    // Reached after success and after a caught failure. If the page is gone, the work has still
    // been done, but there is no toast and no pop.
    if (model) model->submitFinished(ok);
}
}  // namespace

void FeedbackNewScreenModel::submit() {
    // Surrounding blanks are dropped from what is sent, and details made up of blanks alone are
    // refused, matching canSubmit().
    const QString text = m_details.trimmed();
    if (text.isEmpty() || m_submitting) return;
    // Both flags must be set before the coroutine is created: it starts running at once and may
    // call back before control returns here.
    m_submitting = true;
    m_uploading = !m_pickedPath.isEmpty();
    emit changed();
    fireAndForget(
        feedbackSubmit(&m_container, QPointer(this), text, m_kind, m_pickedPath, m_pickedName),
        QStringLiteral("feedback submit"));
}

void FeedbackNewScreenModel::uploadFinished() {
    m_uploading = false;
    emit changed();
}

void FeedbackNewScreenModel::submitFinished(bool ok) {
    m_submitting = false;
    // Cleared here too, because a failed upload never reaches uploadFinished().
    m_uploading = false;
    emit changed();
    // On failure the page stays open with its text and file intact, so the user can submit again.
    if (!ok) {
        m_container.read(appToastProvider).error(m_l10n.text(kFeedbackSaveFailed));
        return;
    }
    m_container.read(appToastProvider).success(m_l10n.text(kFeedbackSubmitted));
    // The list page compares this result with true and reloads on a match; leaving the page in
    // another way must not return true.
    m_container.read(appNavigatorProvider).pop(true);
}

namespace {
// The name must stay the same as the one the list page pushes in feedbackNewThenReload().
const PageRegistration feedbackNewPage{
    {QStringLiteral("FeedbackNewScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/diagnostics/FeedbackNewScreen.qml")),
     [](ProviderContainer& c, const AppPage&) -> QObject* {
         return new FeedbackNewScreenModel(c);
     }}};
}  // namespace
