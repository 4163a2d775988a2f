#pragma once
// The storage settings page: how much space the client takes here (total,
// coloured bar, one row per bucket), the media prefetch switch, the
// expandable list of temporary files, and the clean-up actions with their
// confirmations. Every text and number is made here; the page only draws.
//
// One action runs at a time ("busy"): the action, then a new measurement,
// then a success toast. A failure ends busy and shows an error toast.

#include "core/base/providers.h"
#include "services/storage/storage_service.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class LocalizationsNotifier;
class MediaPrefetchEnabledNotifier;
class StorageBreakdownNotifier;

class SettingsStorageScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    // Texts
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString rescanText READ rescanText NOTIFY changed)
    Q_PROPERTY(QString heroHeading READ heroHeading NOTIFY changed)
    Q_PROPERTY(QString heroLine READ heroLine NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString dataUsageSection READ dataUsageSection NOTIFY changed)
    Q_PROPERTY(QString prefetchTitle READ prefetchTitle NOTIFY changed)
    Q_PROPERTY(QString prefetchSubtitle READ prefetchSubtitle NOTIFY changed)
    Q_PROPERTY(QString breakdownSection READ breakdownSection NOTIFY changed)
    Q_PROPERTY(QString cleanupSection READ cleanupSection NOTIFY changed)
    Q_PROPERTY(QString advancedSection READ advancedSection NOTIFY changed)
    Q_PROPERTY(QString noTempFilesText READ noTempFilesText NOTIFY changed)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY changed)
    // State
    Q_PROPERTY(QString status READ status NOTIFY changed)  // "loading", "data", "error"
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool prefetchEnabled READ prefetchEnabled NOTIFY changed)
    Q_PROPERTY(bool showBar READ showBar NOTIFY changed)
    // {color, fraction}: buckets above 0 bytes, in category order.
    Q_PROPERTY(QVariantList barSegments READ barSegments NOTIFY changed)
    // {key, label, subtitle, icon, color, tileColor, sizeText, expandable}.
    Q_PROPERTY(QVariantList bucketRows READ bucketRows NOTIFY changed)
    // {action, title, subtitle, icon}.
    Q_PROPERTY(QVariantList cleanupRows READ cleanupRows NOTIFY changed)
    // {action, title, subtitle, icon, color, tileColor}.
    Q_PROPERTY(QVariantList advancedRows READ advancedRows NOTIFY changed)
    Q_PROPERTY(bool tempExpanded READ tempExpanded NOTIFY changed)
    Q_PROPERTY(bool tempLoading READ tempLoading NOTIFY changed)
    // {name, sizeText, isDirectory, kindText}, largest first.
    Q_PROPERTY(QVariantList tempEntries READ tempEntries NOTIFY changed)

public:
    enum class Action { clearCaches, clearTemp, clearUpdates, vacuumDb, emptyChats, fullReset };
    static QString actionName(Action action);
    static std::optional<Action> actionFromName(const QString& name);

    explicit SettingsStorageScreenModel(ProviderContainer& container, QObject* parent = nullptr);
    ~SettingsStorageScreenModel() override;

    QString title() const;
    QString rescanText() const;
    QString heroHeading() const;
    QString heroLine() const;
    QString totalText() const;
    QString dataUsageSection() const;
    QString prefetchTitle() const;
    QString prefetchSubtitle() const;
    QString breakdownSection() const;
    QString cleanupSection() const;
    QString advancedSection() const;
    QString noTempFilesText() const;
    QString cancelText() const;

    QString status() const;
    bool busy() const { return m_busy; }
    bool prefetchEnabled() const;
    bool showBar() const;
    QVariantList barSegments() const;
    QVariantList bucketRows() const;
    QVariantList cleanupRows() const;
    QVariantList advancedRows() const;
    bool tempExpanded() const { return m_tempExpanded; }
    bool tempLoading() const { return m_tempLoading; }
    QVariantList tempEntries() const;

    // Measures again (the app bar's action and the error view's button);
    // nothing while an action runs.
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void setPrefetchEnabled(bool enabled);
    Q_INVOKABLE void toggleTempFiles();
    // A clean-up row was tapped: nothing while busy; compacting runs at once,
    // every other action asks first (confirmationRequested).
    Q_INVOKABLE void requestAction(const QString& action);
    // The question of an action: {title, body, confirmText, look}, look one of
    // "default", "destructive", "safe".
    Q_INVOKABLE QVariantMap dialogFor(const QString& action) const;
    // The user said yes.
    Q_INVOKABLE void confirmAction(const QString& action);

    // The text of a byte count, as every size on the page shows it.
    static QString sizeText(qint64 bytes);

signals:
    void changed();
    void confirmationRequested(const QString& action);

private:
    void run(Action action);
    // `partial`: the action failed after deleting part of the data.
    void finishRun(Action action, bool ok, const QString& error, bool partial = false);
    void setBusy(bool busy);
    void onBreakdownChanged();
    std::optional<StorageBreakdown> breakdown() const;
    qint64 tempBytes() const;

    ProviderContainer& m_container;
    LocalizationsNotifier& m_l10n;
    StorageBreakdownNotifier& m_breakdown;
    MediaPrefetchEnabledNotifier& m_prefetch;
    bool m_busy = false;
    bool m_tempExpanded = false;
    bool m_tempLoading = false;
    std::optional<QList<StorageFileEntry>> m_tempList;
    std::optional<qint64> m_tempListBytes;
};
