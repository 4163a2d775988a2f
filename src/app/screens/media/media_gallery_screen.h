#pragma once
// The full-screen gallery (MediaGalleryScreen.qml): one page per picture or
// video, paged sideways, with a bar that names the position, time and sender
// and offers Reply, Forward, Edit image, Copy to clipboard and Save. Every picture comes
// through the media cache (the aspect probe, a video's poster and the image
// itself); a full picture that fails falls back once to its thumbnail, and
// after that the page shows a broken picture.
//
//   auto opening = openChatMediaGallery(&navigator, 2, items, conversationId);
//   if (auto reply = co_await std::move(opening)) ...   // the user chose Reply
#include "core/base/providers.h"
#include "core/media/shared_media_actions.h"
#include "core/shell/app_routes.h"
#include "models/gallery_media_item.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <optional>

class AppNavigator;
class GalleryVideoPageModel;

struct GalleryPageState {
    GalleryMediaItem item;
    // What the page loads through the media cache now: the full picture, its
    // thumbnail after a failure, a video's poster; "" for a local file or a
    // video without a poster.
    QString reference;
    bool onThumbnail = false;
    // Width ÷ height; 0 while unknown.
    double aspect = 0;
    bool broken = false;
    bool probing = false;
};

class MediaGalleryPagesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the gallery's screen model")
public:
    enum Role {
        MessageIdRole = Qt::UserRole + 1,
        IsVideoRole,
        ReferenceRole,
        LocalSourceRole,
        OnThumbnailRole,
        AspectRole,
        BrokenRole,
    };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<GalleryPageState>& pages() const { return m_pages; }
    void setPages(QList<GalleryPageState> pages);
    void update(int row, const GalleryPageState& page);

private:
    QList<GalleryPageState> m_pages;
};

class MediaGalleryScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(MediaGalleryPagesModel* pages READ pages CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int initialIndex READ initialIndex CONSTANT)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(bool canReply READ canReply NOTIFY indexChanged)
    Q_PROPERTY(bool canForward READ canReply NOTIFY indexChanged)
    Q_PROPERTY(bool canCopyAndSave READ canCopyAndSave NOTIFY indexChanged)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY indexChanged)
    // The picture is being copied for the editor: a wait layer covers the gallery.
    Q_PROPERTY(bool preparingEdit READ preparingEdit NOTIFY preparingEditChanged)
    Q_PROPERTY(QVariant texts READ textsValue NOTIFY textsChanged)
    // A video page's track is pressed: the pager stays where it is.
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY scrubbingChanged)
    // The current video page has hidden its controls: the bar and the
    // arrows fade with them.
    Q_PROPERTY(bool videoControlsHidden READ videoControlsHidden NOTIFY videoControlsHiddenChanged)
public:
    MediaGalleryScreenModel(ProviderContainer& container, GalleryMediaItems items, int initialIndex,
                            QString conversationId, bool popWithResult, QObject* parent = nullptr);

    MediaGalleryPagesModel* pages() const { return m_pages; }
    int count() const { return m_pages->rowCount(); }
    int initialIndex() const { return m_initialIndex; }
    int index() const { return m_index; }
    void setIndex(int index);
    QString label() const;
    bool canReply() const;
    bool canCopyAndSave() const;
    bool canEdit() const;
    bool preparingEdit() const { return m_preparingEdit; }
    QVariantMap texts() const;
    QVariant textsValue() const { return texts(); }
    const GalleryMediaItem& current() const;
    bool scrubbing() const { return m_scrubbing; }
    bool videoControlsHidden() const;

    // The player of a video page, made when the page first shows and kept
    // until the page goes (releaseVideoPage) or the gallery closes.
    Q_INVOKABLE GalleryVideoPageModel* videoPage(int row);
    Q_INVOKABLE void releaseVideoPage(int row);

    // The label's time is shown in this zone (the computer's by default).
    void setTimeZone(const QTimeZone& zone);

    // The page's width ÷ height: from the record when it has one, else read
    // from the picture's header once the file is in the cache.
    Q_INVOKABLE void ensureAspect(int row);
    // The page's picture could not be loaded or decoded: the full picture
    // gives way to a distinct thumbnail once (and leaves the cache, so a
    // later look downloads it afresh); anything else shows as broken.
    Q_INVOKABLE void pictureFailed(int row);
    Q_INVOKABLE void reply();
    Q_INVOKABLE void forward();
    // A private copy of the picture opens in the capture preview; what the
    // user sends there goes into the conversation as a new picture through
    // the upload queue, in the background. The gallery stays open.
    Q_INVOKABLE void editImage();
    Q_INVOKABLE void copyToClipboard();
    Q_INVOKABLE void save();
    Q_INVOKABLE void close();

signals:
    void indexChanged();
    void labelChanged();
    void textsChanged();
    void preparingEditChanged();
    void scrubbingChanged();
    void videoControlsHiddenChanged();

private:
    QCoro::Task<void> editFlow(GalleryMediaItem item);
    void probe(int row);
    void probed(int row, const QString& reference, std::optional<QString> path);

    ProviderContainer& m_container;
    MediaGalleryPagesModel* m_pages;
    QString m_conversationId;
    bool m_popWithResult;
    int m_initialIndex = 0;
    int m_index = 0;
    bool m_preparingEdit = false;
    bool m_scrubbing = false;
    QHash<int, GalleryVideoPageModel*> m_videoPages;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};

// The image's width ÷ height as its header gives it, turned as it will be
// shown; 0 when the file is not a readable picture.
double galleryPictureAspect(const QString& path);

// The page the gallery is pushed as (index held within the list).
AppPage mediaGalleryPage(GalleryMediaItems items, int index, QString conversationId,
                         bool popWithResult);

// Pushes the gallery and completes with the Reply the user chose, or nothing
// when the gallery closed any other way (at once for an empty list).
QCoro::Task<std::optional<SharedMediaPopResult>> openChatMediaGallery(AppNavigator* navigator,
                                                                      int index,
                                                                      GalleryMediaItems items,
                                                                      QString conversationId = {});

// The gallery of a chat's bubbles: nobody waits for it, so a Reply waits for
// the conversation's chat screen among the pending shared-media actions.
// Returns whether a page was pushed.
bool showChatMediaGallery(AppNavigator& navigator, int index, GalleryMediaItems items,
                          const QString& conversationId);

// One picture without chat actions (only Copy to clipboard and Save).
void openImageViewer(AppNavigator& navigator, const MediaInfo& media);
// One video without chat actions: the gallery over that video alone.
void openVideoPlayer(AppNavigator& navigator, const MediaInfo& media);

// A person's or group's picture: the local file when it exists, else the
// server's picture at a non-empty URL; nothing when neither is there.
// Returns whether a page was pushed.
bool openAvatarViewer(ProviderContainer& container, const QString& avatarUrl,
                      const QString& localPath);
