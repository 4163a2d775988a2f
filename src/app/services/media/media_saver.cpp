/*
 * Fetches media files through the cache, then copies them to a target picked in a dialog or puts
 * one on the clipboard. The saving flows await the local file before they ask for a target, so a
 * failed download never opens a dialog. Names pass through a chain: suggestedName builds a
 * proposal with extensionFor, and then either ensureFileExtension completes the path the user
 * chose or uniquePathInDirectory finds a free one in the chosen folder. Exceptions from fetching
 * and copying are caught inside the flows and turned into a flag or a count, from which the
 * closing toast and the result are decided.
 */
#include "services/media/media_saver.h"

#include "core/media/media_cache.h"
#include "core/net/api_client.h"
#include "core/shell/localizations.h"
#include "core/shell/toasts.h"
#include "services/media/media_dialogs.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

Q_LOGGING_CATEGORY(lcMediaSaver, "quillo.media.saver")

namespace MediaSaverTexts {
inline const TextPair preparingFile = TextPair::englishOnly("Preparing file...");
inline const TextPair preparingFiles = TextPair::englishOnly("Preparing files...");
inline const TextPair saveDialogTitle = TextPair::englishOnly("Save file");
inline const TextPair folderDialogTitle = TextPair::englishOnly("Choose folder");
inline const TextPair savedTo = TextPair::englishOnly("Saved to ");
inline const TextPair saveFailed = TextPair::englishOnly("Could not save the file");
inline const TextPair saveManyFailed = TextPair::englishOnly("Could not save the files");
// Saved, asked for, not saved.
inline const TextPair savedSomeOfMany{"Saved %1 of %2 files; %3 could not be saved",
                                      "%2 fájlból %1 mentve; %3 nem menthető"};
inline const TextPair copied{"Copied to clipboard", "Vágólapra másolva"};
inline const TextPair copyFailed = TextPair::englishOnly("Could not copy to clipboard");
}  // namespace MediaSaverTexts

namespace {

// The provider's default: it answers as if the user had cancelled, so the saving flows end with
// false or 0 and write nothing.
class CancellingDialogs final : public MediaDialogs {
public:
    QCoro::Task<std::optional<QString>> saveFile(QString, QString) override {
        qCWarning(lcMediaSaver) << "no file dialogs in place";
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> chooseFolder(QString) override {
        qCWarning(lcMediaSaver) << "no file dialogs in place";
        co_return std::nullopt;
    }
};

qint64 nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

// Replaces what a file name must not hold on any of the client's platforms.
QString safeName(const QString& name) {
    // Built once and shared by later calls. Each match becomes one underscore, so the length stays
    // the same: "a:b?.png" turns into "a_b_.png".
    static const QRegularExpression unsafe(QStringLiteral(R"([\\/:*?"<>|])"));
    QString out = name;
    return out.replace(unsafe, QStringLiteral("_"));
}

// Copies over an existing file only when asked to; throws on failure.
void copyFile(const QString& from, const QString& to, bool replace) {
    // QFile::copy refuses to overwrite, so an old file has to be removed first. Without `replace`
    // an existing target makes the copy below fail, and that throws.
    if (replace && QFileInfo::exists(to) && !QFile::remove(to))
        throw std::runtime_error("cannot replace " + to.toStdString());
    QFile source(from);
    if (!source.copy(to))
        throw std::runtime_error("copy to " + to.toStdString() +
                                 " failed: " + source.errorString().toStdString());
}

}  // namespace

// The open dialogs have cancelling defaults here, so an implementation that only saves need not
// override them.
QCoro::Task<std::optional<QString>> MediaDialogs::openImage(QString) {
    co_return std::nullopt;
}

QCoro::Task<QStringList> MediaDialogs::openFiles(QString, QStringList) {
    co_return QStringList();
}

QCoro::Task<std::optional<QString>> MediaDialogs::openFile(QString, QStringList) {
    co_return std::nullopt;
}

const Provider<MediaDialogs> mediaDialogsProvider{
    [](ProviderContainer&) { return std::make_unique<CancellingDialogs>(); }};

MediaSaver::MediaSaver(ProviderContainer& container, MediaCache* cache)
    : m_container(container), m_cache(cache) {}

// Chosen at each call rather than in the constructor, so the shared cache is not touched until a
// flow needs it.
MediaCache& MediaSaver::cache() const {
    return m_cache ? *m_cache : MediaCache::instance();
}

QString MediaSaver::fileExtension(const QString& pathOrName) {
    const QString name = QFileInfo(pathOrName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot must have something on both sides: "a.tar.gz" gives ".gz", while ".profile" (dot at
    // 0) and "a." give an empty string.
    if (dot <= 0 || dot == name.size() - 1) return {};
    return name.mid(dot);
}

// Returns the extension without a dot, unlike fileExtension. The MIME type is asked first, then
// the URL, then the kind; "bin" is the last resort, so the result is never empty.
QString MediaSaver::extensionFor(const QString& kind, const MediaInfo& media) {
    if (media.mimeType) {
        const QString mime = media.mimeType->toLower();
        static const std::pair<const char*, const char*> byMime[] = {
            {"png", "png"},  {"webp", "webp"}, {"gif", "gif"},   {"jpeg", "jpg"}, {"jpg", "jpg"},
            {"mp4a", "m4a"}, {"mp4", "mp4"},   {"webm", "webm"}, {"m4a", "m4a"}};
        // The first needle found anywhere in the type wins, so the order of the table matters:
        // "mp4a" stands before "mp4" because "audio/mp4a-latm" contains both.
        for (const auto& [needle, ext] : byMime)
            if (mime.contains(QLatin1String(needle))) return QString::fromLatin1(ext);
    }
    // Takes a dot and one to five word characters, but only right before a "?" or the end:
    // "clip.MOV?x=1" gives "mov", and a dot inside the host name does not match when a path
    // follows it.
    static const QRegularExpression urlExt(QStringLiteral(R"(\.(\w{1,5})(?=\?|$))"));
    const auto match = urlExt.match(media.url);
    if (match.hasMatch()) return match.captured(1).toLower();
    if (kind == QLatin1String("image")) return QStringLiteral("jpg");
    if (kind == QLatin1String("video")) return QStringLiteral("mp4");
    if (kind == QLatin1String("audio")) return QStringLiteral("m4a");
    return QStringLiteral("bin");
}

QString MediaSaver::suggestedName(const QString& kind, const MediaInfo& media, qint64 now) {
    if (media.name && !media.name->trimmed().isEmpty()) {
        // Cleaned before the extension is looked for, because fileExtension would take the part
        // before a "/" for a folder. "a/b" of kind "image", with no hint from MIME type or URL,
        // ends as "a_b.jpg".
        const QString name = safeName(*media.name);
        if (!fileExtension(name).isEmpty()) return name;
        return name + QLatin1Char('.') + extensionFor(kind, media);
    }
    return QStringLiteral("quillo_%1.%2").arg(now).arg(extensionFor(kind, media));
}

QString MediaSaver::ensureFileExtension(const QString& chosenPath, const QString& proposedName) {
    // An extension the user typed is kept even when it differs from the proposed one. Otherwise
    // the proposed one is added with its dot: "clip" and "x.mp4" give "clip.mp4".
    if (!fileExtension(chosenPath).isEmpty()) return chosenPath;
    const QString ext = fileExtension(proposedName);
    return chosenPath + (ext.isEmpty() ? QStringLiteral(".bin") : ext);
}

QString MediaSaver::uniquePathInDirectory(const QString& folder, const QString& name, qint64 now) {
    const QDir dir(folder);
    const QString first = dir.filePath(name);
    if (!QFileInfo::exists(first)) return first;
    const QString ext = fileExtension(name);
    const QString rest = name.left(name.size() - ext.size());
    // With "a.png" taken, this tries "a_1.png" up to "a_999.png".
    for (int n = 1; n <= 999; ++n) {
        const QString candidate = dir.filePath(rest + QLatin1Char('_') + QString::number(n) + ext);
        if (!QFileInfo::exists(candidate)) return candidate;
    }
    // This last name is not checked for existence. The caller copies without replacing, so a clash
    // fails instead of overwriting a file.
    return dir.filePath(QString::number(now) + QLatin1Char('_') + name);
}

// The parameters are values because the coroutine is suspended during the download and the dialog,
// when a caller's references could be gone. `view` turns null if its object is destroyed
// meanwhile, hence the test before each message.
QCoro::Task<bool> MediaSaver::saveMediaToDevice(QPointer<QObject> view, MediaInfo item,
                                                QString kind) {
    AppToast& toast = m_container.read(appToastProvider);
    ApiClient* api = &m_container.read(apiProvider);
    MediaDialogs& dialogs = m_container.read(mediaDialogsProvider);
    if (view) toast.info(MediaSaverTexts::preparingFile.en());
    QString finalPath;
    bool failed = false;
    try {
        auto fetching = cache().getFile(api, item.url);
        const QString local = co_await std::move(fetching);
        // The preparing toast has done its work once the file is local, so it goes before the
        // dialog opens.
        toast.hide();
        const QString proposed = suggestedName(kind, item, nowMs());
        auto asking = dialogs.saveFile(MediaSaverTexts::saveDialogTitle.en(), proposed);
        const std::optional<QString> chosen = co_await std::move(asking);
        // A cancel is not a failure: no error toast, just false.
        if (!chosen) co_return false;
        finalPath = ensureFileExtension(*chosen, proposed);
        // The path comes from the save dialog, so a file already there is replaced.
        copyFile(local, finalPath, true);
    } catch (const std::exception& e) {
        qCWarning(lcMediaSaver) << "saving media failed:" << e.what();
        failed = true;
    }
    if (failed) {
        // The exception may have come from the download, before the hide above was reached.
        toast.hide();
        if (view) toast.error(MediaSaverTexts::saveFailed.en());
        co_return false;
    }
    // Shows the path really written, which may have gained an extension after the dialog.
    if (view) toast.success(MediaSaverTexts::savedTo.en() + QDir::toNativeSeparators(finalPath));
    co_return true;
}

QCoro::Task<int> MediaSaver::saveMultipleMediaToDevice(QPointer<QObject> view,
                                                       QList<MediaSaveEntry> entries) {
    if (entries.isEmpty()) co_return 0;
    if (entries.size() == 1) {
        // One item goes through the save dialog; it counts only when written.
        auto saving = saveMediaToDevice(view, entries.first().media, entries.first().type);
        // co_await binds tighter than the conditional, so the awaited bool is what becomes 1 or 0.
        co_return co_await std::move(saving) ? 1 : 0;
    }
    AppToast& toast = m_container.read(appToastProvider);
    ApiClient* api = &m_container.read(apiProvider);
    MediaDialogs& dialogs = m_container.read(mediaDialogsProvider);
    if (view) toast.info(MediaSaverTexts::preparingFiles.en());
    int saved = 0;
    int notSaved = 0;
    bool failed = false;
    try {
        QList<QPair<QString, QString>> files;  // local path, proposed name
        // All files are fetched before the folder is asked for. One failed download throws to the
        // outer catch, so in that case nothing is written.
        for (const MediaSaveEntry& entry : entries) {
            auto fetching = cache().getFile(api, entry.media.url);
            const QString local = co_await std::move(fetching);
            files.append({local, suggestedName(entry.type, entry.media, nowMs())});
        }
        toast.hide();
        auto asking = dialogs.chooseFolder(MediaSaverTexts::folderDialogTitle.en());
        const std::optional<QString> folder = co_await std::move(asking);
        if (!folder) co_return 0;
        // Each file on its own: one that cannot be written (a name the
        // folder refuses, a full disk) does not hide the ones that were.
        for (const auto& [local, name] : files) {
            try {
                // The free path is looked up right before each copy, so two entries with the same
                // name do not collide: the second finds the first one's "a.png" and becomes
                // "a_1.png".
                copyFile(local, uniquePathInDirectory(*folder, name, nowMs()), false);
                ++saved;
            } catch (const std::exception& e) {
                qCWarning(lcMediaSaver) << "saving one of several media failed:" << e.what();
                ++notSaved;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcMediaSaver) << "saving media failed:" << e.what();
        failed = true;
    }
    // Covers a failed download and the case where not one copy succeeded; both get the general
    // error and 0.
    if (failed || (notSaved > 0 && saved == 0)) {
        toast.hide();
        if (view) toast.error(MediaSaverTexts::saveManyFailed.en());
        co_return 0;
    }
    // Only a mixed result gets here. With three files and one refused copy, saved is 2 and
    // notSaved is 1, which reads "Saved 2 of 3 files; 1 could not be saved". When all were
    // written, no closing toast is shown.
    if (notSaved > 0 && view) {
        const LocalizationsNotifier& l10n = m_container.read(appLocalizationsProvider);
        toast.error(l10n.text(MediaSaverTexts::savedSomeOfMany)
                        .arg(saved)
                        .arg(saved + notSaved)
                        .arg(notSaved));
    }
    co_return saved;
}

QCoro::Task<bool> MediaSaver::copyMediaToClipboard(QPointer<QObject> view, MediaInfo item) {
    // The language of the moment the user asked.
    const QString done = m_container.read(appLocalizationsProvider).text(MediaSaverTexts::copied);
    AppToast& toast = m_container.read(appToastProvider);
    ApiClient* api = &m_container.read(apiProvider);
    if (view) toast.info(MediaSaverTexts::preparingFile.en());
    bool failed = false;
    try {
        auto fetching = cache().getFile(api, item.url);
        const QString local = co_await std::move(fetching);
        QClipboard* clipboard = QGuiApplication::clipboard();
        // Thrown so that a missing clipboard takes the same path as a failed download.
        if (!clipboard) throw std::runtime_error("no clipboard");
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(local)});
        // The clipboard takes ownership of `data`, so it must not be deleted here. It holds only a
        // URL, so pasting relies on the cached file still being there.
        clipboard->setMimeData(data);
    } catch (const std::exception& e) {
        qCWarning(lcMediaSaver) << "copying media failed:" << e.what();
        failed = true;
    }
    // Hidden on success and on failure alike, even when the view is gone and no closing toast
    // follows.
    toast.hide();
    if (failed) {
        if (view) toast.error(MediaSaverTexts::copyFailed.en());
        co_return false;
    }
    if (view) toast.success(done);
    co_return true;
}
