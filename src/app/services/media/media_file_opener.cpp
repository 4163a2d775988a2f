/*
 * Opens a document of a message: a PDF goes to the app's viewer, other files go to the system as a
 * readable copy. openWithSystem judges the name, fetches and copies through readableCopy, judges
 * the bytes, and only then asks the FileOpener; openLocalWithSystem does both checks at once on a
 * file already here. runsCode is the gate both paths share. The view is only tested for being
 * alive, so a closed view silences messages that need it without stopping the work.
 */
#include "services/media/media_file_opener.h"

#include "core/media/media_cache.h"
#include "core/media/media_file_types.h"
#include "core/net/api_client.h"
#include "core/shell/app_navigator.h"
#include "core/shell/toasts.h"
#include "l10n/text_pair.h"
#include "platform/file_opener.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMimeDatabase>
#include <QSaveFile>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcFileOpener, "quillo.media.open")

namespace {
namespace FileOpenTexts {
inline const TextPair opening = TextPair::englishOnly("Opening...");
inline const TextPair noApp = TextPair::englishOnly("No app can open this file - use Save instead");
inline const TextPair failed = TextPair::englishOnly("Could not open the file");
}  // namespace FileOpenTexts

// Kinds the system would run rather than show. Windows first (the client's
// other home), then what a Linux desktop starts.
const QStringList kProgramExtensions = {
    // Windows programs, installers, shortcuts and script hosts
    "exe", "com", "scr", "pif", "cpl", "msi", "msp", "mst", "msc", "bat", "cmd", "ps1", "psm1",
    "vbs", "vbe", "js", "jse", "wsf", "wsh", "wsc", "hta", "lnk", "url", "reg", "inf", "scf",
    "application", "appref-ms", "jar", "appx", "msix", "appxbundle", "msixbundle",
    "settingcontent-ms",
    // Linux launchers, scripts and packages
    "desktop", "sh", "bash", "zsh", "csh", "ksh", "fish", "run", "appimage", "flatpakref",
    "flatpak", "snap", "deb", "rpm", "py", "pyw", "pl", "rb"};

// Types by content (shared-mime-info), for a program under an innocent name.
const QStringList kProgramMimeTypes = {"application/x-executable",
                                       "application/x-sharedlib",
                                       "application/x-pie-executable",
                                       "application/x-shellscript",
                                       "application/x-desktop",
                                       "application/x-ms-dos-executable",
                                       "application/x-msdownload",
                                       "application/x-msi",
                                       "application/x-ms-shortcut",
                                       "application/x-perl",
                                       "application/x-python",
                                       "text/x-python",
                                       "text/x-python3",
                                       "application/x-ruby",
                                       "application/x-php",
                                       "application/java-archive",
                                       "application/x-java-archive",
                                       "application/vnd.microsoft.portable-executable",
                                       "application/x-mach-binary",
                                       "application/x-dosexec",
                                       "application/x-appimage",
                                       "application/vnd.appimage",
                                       "application/x-csh",
                                       "application/javascript",
                                       "application/x-bat",
                                       "application/x-ms-ne-executable"};

// Gives the last extension in lower case without its dot: "Report.pdf.EXE" gives "exe". A name
// whose only dot comes first, such as ".bashrc", or that ends in a dot has none.
QString extensionOf(const QString& name) {
    const QString base = QFileInfo(name).fileName();
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == base.size() - 1) return {};
    // Trailing dots and spaces are dropped by Windows: "a.exe." runs.
    QString ext = base.mid(dot + 1).toLower();
    return ext;
}

// Works from the end until neither a dot nor a space is left, so "a.exe. ." becomes "a.exe". It
// must run before extensionOf, which finds no extension in a name ending in a dot.
QString trimmedForWindows(QString name) {
    while (!name.isEmpty() && (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        name.chop(1);
    return name;
}

// Looks for the opening bytes of Linux and Windows executables and of scripts with an interpreter
// line. A file that cannot be opened gives false, which leaves the answer to the type check in
// runsCode.
bool startsLikeAProgram(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(4);
    // The literal is in two parts because a hex escape takes all hex digits after it, and the E of
    // "ELF" is one.
    return head.startsWith(
               "\x7f"
               "ELF") ||
           head.startsWith("MZ") || head.startsWith("#!");
}

}  // namespace

// "a/b:c.pdf" becomes "a_b_c.pdf". With the separators gone the name cannot lead out of its
// folder. Control characters are replaced too, and a fallback used for a blank name passes through
// the same loop.
QString readableFileName(const std::optional<QString>& name, const QString& fallback) {
    QString out = name && !name->trimmed().isEmpty() ? *name : fallback;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : out)
        if (forbidden.contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // "." and ".." name folders, not files.
    if (out == QLatin1String(".") || out == QLatin1String("..")) out = fallback;
    return out;
}

// Only computes the path and creates nothing. The key may hold characters a folder name cannot, so
// the first 32 hex digits of its SHA-256 stand in for it: "readable/", the digits, a slash and the
// name, all beside the cached file.
QString readableCopyPath(const QString& cachedPath, const QString& cacheKey, const QString& name) {
    const QByteArray hash =
        QCryptographicHash::hash(cacheKey.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QDir folder(QFileInfo(cachedPath).absolutePath());
    return folder.filePath(QStringLiteral("readable/") + QString::fromLatin1(hash) +
                           QLatin1Char('/') + name);
}

// An existing target is returned without comparing its bytes, which relies on one cache key
// standing for one content. Each failure is thrown as std::runtime_error; openWithSystem turns it
// into a toast.
QString makeReadableCopy(const QString& cachedPath, const QString& cacheKey, const QString& name) {
    const QString target = readableCopyPath(cachedPath, cacheKey, name);
    if (QFileInfo::exists(target)) return target;
    // QSaveFile does not create missing folders, so this comes before it.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        throw std::runtime_error("cannot make the folder of the readable copy");
    QFile source(cachedPath);
    if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the cached file");
    // Written whole under another name and renamed at the end.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the readable copy");
    QByteArray chunk;
    // Pieces of 1 MiB (1 << 20 bytes) keep memory use independent of the file's size.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            // Drops the temporary file's content, so the target never appears.
            out.cancelWriting();
            throw std::runtime_error("cannot write the readable copy");
        }
    }
    if (!out.commit()) {
        // Another opener may have finished the same copy meanwhile.
        if (QFileInfo::exists(target)) return target;
        throw std::runtime_error("cannot write the readable copy");
    }
    return target;
}

// Goes from cheap to costly: the name, the first bytes, then the type found by content. Without a
// path only the name is judged, which lets a caller refuse a file before downloading it.
bool runsCode(const QString& name, const QString& path) {
    const QString ext = extensionOf(trimmedForWindows(name));
    if (!ext.isEmpty() && kProgramExtensions.contains(ext)) return true;
    if (path.isEmpty()) return false;
    if (startsLikeAProgram(path)) return true;
    const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    // inherits() also accepts types derived from a listed one, so the list need not name every
    // subtype.
    for (const QString& program : kProgramMimeTypes)
        if (type.inherits(program)) return true;
    return false;
}

MediaFileOpener::MediaFileOpener(ProviderContainer& container, MediaCache* cache)
    : m_container(container), m_cache(cache) {}

// The shared cache is looked up on each call, not kept at construction.
MediaCache& MediaFileOpener::cache() const {
    return m_cache ? *m_cache : MediaCache::instance();
}

// The API client and the cache are held by pointer and reference across the download, so both must
// outlive it. Errors of the download or the copy leave as exceptions, for the caller to handle.
QCoro::Task<QString> MediaFileOpener::readableCopy(MediaInfo media, QString fallbackName) {
    ApiClient* api = &m_container.read(apiProvider);
    MediaCache& store = cache();
    auto fetching = store.getFile(api, media.url);
    const QString cached = co_await std::move(fetching);
    const QString key = store.absoluteUrl(api, media.url);
    QString copy = makeReadableCopy(cached, key, readableFileName(media.name, fallbackName));
    co_return copy;
}

QCoro::Task<void> MediaFileOpener::openMediaFile(QPointer<QObject> view, MediaInfo media) {
    if (isPdfMedia(media)) {
        openPdfViewer(m_container, media);
        co_return;
    }
    auto opening = openWithSystem(view, std::move(media));
    co_await std::move(opening);
}

QCoro::Task<void> MediaFileOpener::openWithSystem(QPointer<QObject> view, MediaInfo media) {
    AppToast& toast = m_container.read(appToastProvider);
    FileOpener& opener = m_container.read(fileOpenerProvider);
    const QString shownName = readableFileName(media.name, QStringLiteral("file"));
    // Refused by name first, so a plain program costs no download.
    if (runsCode(shownName)) {
        if (view) toast.show(FileOpenTexts::noApp.en());
        co_return;
    }
    if (view) toast.info(FileOpenTexts::opening.en());
    // Declared outside the try block, since the copy is needed after it.
    QString copy;
    try {
        auto copying = readableCopy(media, QStringLiteral("file"));
        QString made = co_await std::move(copying);
        copy = std::move(made);
    } catch (const std::exception& e) {
        qCInfo(lcFileOpener).noquote() << "file not opened:" << e.what();
        // Hidden whether or not the view still exists; otherwise "Opening..." would stay after a
        // failure.
        toast.hide();
        if (view) toast.error(FileOpenTexts::failed.en());
        co_return;
    }
    toast.hide();
    // The name looked harmless; the bytes may still be a program.
    if (runsCode(shownName, copy)) {
        if (view) toast.show(FileOpenTexts::noApp.en());
        co_return;
    }
    auto asking = opener.openFile(copy);
    const FileOpenResult result = co_await std::move(asking);
    // Any result other than done gets the same advice to save the file.
    if (result != FileOpenResult::done && view) toast.show(FileOpenTexts::noApp.en());
}

QCoro::Task<void> MediaFileOpener::openLocalWithSystem(QPointer<QObject> view, QString path) {
    AppToast& toast = m_container.read(appToastProvider);
    FileOpener& opener = m_container.read(fileOpenerProvider);
    // False for a folder and for a path that no longer exists.
    if (!QFileInfo(path).isFile()) {
        if (view) toast.error(FileOpenTexts::failed.en());
        co_return;
    }
    // The file is already on disk, so name and bytes are judged in one call, and the system gets
    // the original path rather than a copy.
    if (runsCode(QFileInfo(path).fileName(), path)) {
        if (view) toast.show(FileOpenTexts::noApp.en());
        co_return;
    }
    auto asking = opener.openFile(path);
    const FileOpenResult result = co_await std::move(asking);
    if (result != FileOpenResult::done && view) toast.show(FileOpenTexts::noApp.en());
}

// The media travels as a map made from its JSON, so the page does not depend on the caller's
// object.
void openPdfViewer(ProviderContainer& container, const MediaInfo& media) {
    container.read(appNavigatorProvider)
        .push(AppPage{QStringLiteral("PdfViewerScreen"),
                      {{QStringLiteral("media"), media.toJson().toVariantMap()}}},
              std::nullopt, true);
}
