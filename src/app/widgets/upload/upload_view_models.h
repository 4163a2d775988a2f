#pragma once
// What the upload progress views show, computed here from the queue's
// published jobs: labels, status texts, the badge's count, phase line and
// ring, and the panel's size. QML binds to these and draws.

#include "core/base/providers.h"
#include "core/upload/media_upload_queue.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>

class AppLocalizations;
class LocalizationsNotifier;

// N for a progress: progress × 100, half away from zero.
int uploadPercent(double progress);
// The foreground bar's label.
QString mediaUploadBarLabel(const AppLocalizations& l10n, const MediaUploadJobState& job,
                            const QString& fallback);
// A row's status line.
QString mediaUploadRowStatus(const AppLocalizations& l10n, const MediaUploadJobState& job);

enum class BadgeRingStyle { preparingVideo, uploading, idle };

struct UploadBadgeFace {
    bool shown = false;
    int index = 0;
    int total = 0;
    double progress = 0;  // as shown: in 2 % steps while the panel is closed
    QString phaseLine;
    BadgeRingStyle ring = BadgeRingStyle::idle;
    bool operator==(const UploadBadgeFace&) const = default;
};
// The badge's face for a conversation's active jobs; `peak` is the largest
// number of active jobs seen since the list was last empty (updated here).
UploadBadgeFace uploadBadgeFace(const QList<MediaUploadJobState>& active, int& peak,
                                bool panelOpen);

struct UploadPanelBox {
    bool compact = false;
    double height = 0;
    double top = 0;
};
UploadPanelBox uploadPanelBox(int jobs, double bodyHeight, double windowHeight,
                              double keyboardInset);

// The queue and the texts, for the upload views of one screen.
class UploadQueueViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the hosting screen's model")
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString backgroundText READ backgroundText NOTIFY textsChanged)
    Q_PROPERTY(QString cancelAllText READ cancelAllText NOTIFY textsChanged)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY textsChanged)
    Q_PROPERTY(QString mediaBankTitle READ mediaBankTitle NOTIFY textsChanged)
    Q_PROPERTY(QString barFallback READ barFallback NOTIFY textsChanged)

public:
    UploadQueueViewModel(MediaUploadQueueNotifier& queue, LocalizationsNotifier& l10n,
                         QObject* parent = nullptr);

    MediaUploadQueueNotifier& queue() const { return m_queue; }
    const AppLocalizations& texts() const;

    QString cancelText() const;
    QString backgroundText() const;
    QString cancelAllText() const;
    QString panelTitle() const;
    QString mediaBankTitle() const;
    QString barFallback() const;

    Q_INVOKABLE void cancel(const QString& id) { m_queue.cancel(id); }
    Q_INVOKABLE void cancelAll(const QString& conversationId) {
        m_queue.cancelActiveForConversation(conversationId);
    }
    Q_INVOKABLE void sendToBackground(const QString& id) { m_queue.sendToBackground(id); }

signals:
    void textsChanged();
    void jobsChanged();

private:
    MediaUploadQueueNotifier& m_queue;
    LocalizationsNotifier& m_l10n;
};

extern const Provider<UploadQueueViewModel> uploadQueueViewModelProvider;

// The jobs one view lists, as rows that follow the queue by diffs.
class UploadJobListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UploadQueueViewModel* source READ source WRITE setSource NOTIFY sourceChanged)
    // all: every job; chat: the active jobs of `conversationId`; mediaBank:
    // the media bank's active jobs sent to the background; foreground: the
    // first active job whose foreground key is `foregroundKey`.
    Q_PROPERTY(Filter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(
        QString conversationId READ conversationId WRITE setConversationId NOTIFY filterChanged)
    Q_PROPERTY(QString foregroundKey READ foregroundKey WRITE setForegroundKey NOTIFY filterChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    // The bar's label for the first row (foreground filter).
    Q_PROPERTY(QString barLabel READ barLabel NOTIFY rowsUpdated)
    Q_PROPERTY(double firstProgress READ firstProgress NOTIFY rowsUpdated)

public:
    enum class Filter { All, Chat, MediaBank, Foreground };
    Q_ENUM(Filter)
    enum Role {
        JobIdRole = Qt::UserRole + 1,
        LabelRole,
        KindLabelRole,
        KindRole,
        StatusRole,
        ProgressRole,  // -1 without progress
        PhaseRole,
        LocalPathRole,
        ShowStillRole,  // a video's still frame instead of the kind's icon
    };

    explicit UploadJobListModel(QObject* parent = nullptr);

    UploadQueueViewModel* source() const { return m_source; }
    void setSource(UploadQueueViewModel* source);
    Filter filter() const { return m_filter; }
    void setFilter(Filter filter);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString& id);
    QString foregroundKey() const { return m_foregroundKey; }
    void setForegroundKey(const QString& key);
    QString barLabel() const;
    double firstProgress() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void filterChanged();
    void countChanged();
    void rowsUpdated();

private:
    void refresh();
    QList<MediaUploadJobState> selected() const;

    QPointer<UploadQueueViewModel> m_source;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_textsConnection;
    Filter m_filter = Filter::All;
    QString m_conversationId;
    QString m_foregroundKey;
    QList<MediaUploadJobState> m_rows;
};

// The chat's floating badge: count, phase line, ring and the panel's box.
class UploadBadgeModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UploadQueueViewModel* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(
        QString conversationId READ conversationId WRITE setConversationId NOTIFY sourceChanged)
    Q_PROPERTY(bool panelOpen READ panelOpen WRITE setPanelOpen NOTIFY faceChanged)
    Q_PROPERTY(double bodyHeight READ bodyHeight WRITE setBodyHeight NOTIFY boxChanged)
    Q_PROPERTY(double windowHeight READ windowHeight WRITE setWindowHeight NOTIFY boxChanged)
    Q_PROPERTY(double keyboardInset READ keyboardInset WRITE setKeyboardInset NOTIFY boxChanged)
    Q_PROPERTY(bool hasJobs READ hasJobs NOTIFY faceChanged)
    Q_PROPERTY(int jobCount READ jobCount NOTIFY faceChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY faceChanged)
    Q_PROPERTY(QString phaseLine READ phaseLine NOTIFY faceChanged)
    Q_PROPERTY(double progress READ progress NOTIFY faceChanged)
    Q_PROPERTY(int ringStyle READ ringStyle NOTIFY faceChanged)
    Q_PROPERTY(double panelHeight READ panelHeight NOTIFY boxChanged)
    Q_PROPERTY(double panelTop READ panelTop NOTIFY boxChanged)

public:
    explicit UploadBadgeModel(QObject* parent = nullptr);

    UploadQueueViewModel* source() const { return m_source; }
    void setSource(UploadQueueViewModel* source);
    QString conversationId() const { return m_conversationId; }
    void setConversationId(const QString& id);
    bool panelOpen() const { return m_panelOpen; }
    void setPanelOpen(bool open);
    double bodyHeight() const { return m_bodyHeight; }
    void setBodyHeight(double h);
    double windowHeight() const { return m_windowHeight; }
    void setWindowHeight(double h);
    double keyboardInset() const { return m_keyboardInset; }
    void setKeyboardInset(double inset);

    bool hasJobs() const { return m_jobCount > 0; }
    int jobCount() const { return m_jobCount; }
    QString countText() const;
    QString phaseLine() const { return m_face.phaseLine; }
    double progress() const { return m_face.progress; }
    int ringStyle() const { return int(m_face.ring); }
    double panelHeight() const { return m_box.height; }
    double panelTop() const { return m_box.top; }

signals:
    void sourceChanged();
    void faceChanged();
    void boxChanged();

private:
    void refresh();

    QPointer<UploadQueueViewModel> m_source;
    QMetaObject::Connection m_sourceConnection;
    QString m_conversationId;
    bool m_panelOpen = false;
    double m_bodyHeight = 0;
    double m_windowHeight = 0;
    double m_keyboardInset = 0;
    int m_peak = 0;
    int m_jobCount = 0;
    UploadBadgeFace m_face;
    UploadPanelBox m_box;
};
