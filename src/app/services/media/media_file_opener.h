#pragma once
// Opening a document of a message: a PDF in the app's own viewer, any other
// file in the application the system opens its kind with. A file that would
// run code (a program, a script, a launcher) is never handed to the system:
// the user is told to save it instead, so one click on what a peer sent can
// never start it.
//
// The system and the PDF renderer get a readable copy of the cached file: the
// media's own name (characters file names forbid turned into "_") inside a
// folder of its own named by a hash of the cache key, so two files of one
// name, even from different chats, never open each other's bytes. A copy is
// written under a temporary name and renamed, so nobody opens half of one.

#include "core/base/providers.h"
#include "models/message_parts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

class MediaCache;

// Backslash, slash, colon, asterisk, question mark, double quote, less-than,
// greater-than and vertical bar become "_"; a blank name gives `fallback`.
QString readableFileName(const std::optional<QString>& name, const QString& fallback);

// The copy of `cachedPath` named `name` in the folder of `cacheKey` beside it
// (made once; an existing copy is used as it is). Throws std::runtime_error
// when it cannot be written.
QString readableCopyPath(const QString& cachedPath, const QString& cacheKey, const QString& name);
QString makeReadableCopy(const QString& cachedPath, const QString& cacheKey, const QString& name);

// Whether a file of this name runs code when the system opens it: Windows
// programs and scripts (.exe, .bat, .ps1, .js, .lnk …), Linux launchers,
// scripts and packages. `path`, when given, is also read: an executable or a
// script by its first bytes counts whatever its name.
bool runsCode(const QString& name, const QString& path = {});

class MediaFileOpener {
public:
    explicit MediaFileOpener(ProviderContainer& container, MediaCache* cache = nullptr);

    // A PDF opens in the viewer; anything else goes to the system.
    QCoro::Task<void> openMediaFile(QPointer<QObject> view, MediaInfo media);
    // Downloads (or takes from the cache), copies and hands to the system;
    // every failure ends in a toast, never an exception.
    QCoro::Task<void> openWithSystem(QPointer<QObject> view, MediaInfo media);

    // A file of this computer (the journal's attachments): the same refusal
    // of programs, then the system.
    QCoro::Task<void> openLocalWithSystem(QPointer<QObject> view, QString path);

    // The readable copy of the media's cached file (downloaded when needed).
    QCoro::Task<QString> readableCopy(MediaInfo media, QString fallbackName);

private:
    MediaCache& cache() const;

    ProviderContainer& m_container;
    MediaCache* m_cache;
};

// Pushes the PDF viewer for the media.
void openPdfViewer(ProviderContainer& container, const MediaInfo& media);
