#pragma once
// Putting a media item of the server onto the user's disk or clipboard. Each
// flow takes the item's local file from the media cache (so a cached item is
// not downloaded again) and tells the user through toasts; none of them
// throws. The view is the caller's: final toasts appear only while it lives.

#include "core/base/providers.h"
#include "models/message_parts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class MediaCache;

struct MediaSaveEntry {
    MediaInfo media;
    QString type;  // the message or media-bank item type
};

class MediaSaver {
public:
    explicit MediaSaver(ProviderContainer& container, MediaCache* cache = nullptr);

    // Through a save dialog. True only when the file was written.
    QCoro::Task<bool> saveMediaToDevice(QPointer<QObject> view, MediaInfo item, QString kind);
    // Into one chosen folder, never over a file that is there; the number
    // of files saved (0 after a cancel or a failed download). Each file is
    // copied on its own: when some cannot be written, the others still are
    // and a toast names how many were saved and how many were not.
    QCoro::Task<int> saveMultipleMediaToDevice(QPointer<QObject> view,
                                               QList<MediaSaveEntry> entries);
    // The cached file itself goes on the clipboard as a file URL.
    QCoro::Task<bool> copyMediaToClipboard(QPointer<QObject> view, MediaInfo item);

    // The naming rules, public for their tests.
    // From the file name's last "." that is neither its first nor its last
    // character, with the dot; "" when there is none. Only the name counts,
    // never a folder of the path.
    static QString fileExtension(const QString& pathOrName);
    static QString extensionFor(const QString& kind, const MediaInfo& media);
    static QString suggestedName(const QString& kind, const MediaInfo& media, qint64 nowMs);
    static QString ensureFileExtension(const QString& chosenPath, const QString& proposedName);
    static QString uniquePathInDirectory(const QString& folder, const QString& name, qint64 nowMs);

private:
    MediaCache& cache() const;

    ProviderContainer& m_container;
    MediaCache* m_cache;
};
