#pragma once
// The media facts of a picture's or a video's menu, read from the file when
// it is at hand: pixel size, file size, length, data rate, camera, capture
// date and exposure. The file comes from the media cache (a download is
// waited for only briefly); pictures give their EXIF data, videos ffprobe's
// description. The whole look-up has a fixed budget: when it runs out or
// anything fails, the lines are those the message's own record gives, so a
// menu never waits long and never fails for a slow or damaged file.
//
//   auto loading = buildMediaMetadataMenuLines(sources, message.type, *message.media);
//   const QList<MediaInfoLine> lines = co_await std::move(loading);

#include "core/media/media_facts.h"
#include "core/message_text/bubble_menu.h"
#include "l10n/text_pair.h"
#include "models/message_parts.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;
class Clock;
class MediaCache;

namespace MediaFactTexts {
inline const TextPair quality{"Quality", "Minőség"};
inline const TextPair camera{"Camera", "Kamera"};
inline const TextPair taken{"Taken", "Készült"};
inline const TextPair exposure{"Exposure", "Expozíció"};
}  // namespace MediaFactTexts

// The menu waits this long for the lines at most, and this long for a file
// that is not cached yet.
inline constexpr int kMediaMenuBudgetMs = 900;
inline constexpr int kMediaMenuDownloadWaitMs = 650;

struct MediaMetadataSources {
    ApiClient* api = nullptr;
    MediaCache* cache = nullptr;  // none: the app's media cache
    Clock* clock = nullptr;       // none: the system clock
    QString localeName;           // "en", "hu_HU": the capture date's form
};

// Never throws. Nothing for a type other than "image" and "video".
QCoro::Task<QList<MediaInfoLine>> buildMediaMetadataMenuLines(MediaMetadataSources sources,
                                                              QString type, MediaInfo media);

// What a picture file's bytes say: the pixel size (EXIF, else the image
// codec's) and the EXIF data when it says more than the size.
struct ImageFileProbe {
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<ExifFacts> exif;
};
ImageFileProbe probeImageBytes(const QByteArray& bytes);

// The lines of a picture and of a video from the record and what the file
// gave (none when there was no file or it could not be read).
QList<MediaInfoLine> imageMenuLines(const MediaInfo& media,
                                    const std::optional<ImageFileProbe>& probe,
                                    std::optional<qint64> fileLength, const QString& localeName);
QList<MediaInfoLine> videoMenuLines(const MediaInfo& media,
                                    const std::optional<FfprobeFacts>& probe,
                                    std::optional<qint64> fileLength);
