#pragma once
// A picture or video the user copied, for the composer's paste: a copied
// media file first, else copied image data saved as a PNG.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

struct ClipboardMediaItem {
    QString path;
    bool isVideo = false;
    // The file's own name, as it is spelt, to show and send.
    QString name;
    bool operator==(const ClipboardMediaItem&) const = default;
};

class ClipboardMedia {
public:
    // Never throws: a source that fails is logged and passed over, and
    // nothing found gives no item (the composer then pastes text).
    static QCoro::Task<std::optional<ClipboardMediaItem>> read();
    // An item for a local file with a picture or video extension that still
    // exists; nothing otherwise.
    static std::optional<ClipboardMediaItem> fromPath(const QString& path);
    // Writes the bytes to "clipboard_paste_<ms>.png" in the client's private
    // temporary folder, flushed to disk; throws when that fails.
    static QString writeTemp(const QByteArray& bytes);
};
