#pragma once
// The media bank screen (MediaBankScreen.qml): the user's photos and videos
// from the bank in day sections of three to a row, newest uploads first;
// "Add media" picks files and queues one upload each (the first in the
// foreground bar, the rest in the background section); a tap opens the
// gallery over the whole bank. Selection mode saves or deletes several items
// at once; a long press or a right click opens an item's menu (select, save,
// copy, delete, remove all) with the media facts. Embedded in the desktop
// home's panel, or a page of its own (the navigator's "MediaBankScreen").
#include "core/media/media_bank_notifier.h"
#include "screens/contacts/info_dialog_host.h"
#include "screens/media/chat_media_grid_lines.h"
#include "widgets/message_text/message_action_menu.h"

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QStringList>
#include <QVariantMap>

class MediaCache;
class QQuickItem;
class TextPair;
class UploadQueueViewModel;

class MediaBankScreenModel : public InfoDialogHost {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator or the home's panel")
    Q_PROPERTY(bool embedded READ embedded CONSTANT)
    Q_PROPERTY(ChatMediaGridLineModel* lines READ lines CONSTANT)
    Q_PROPERTY(UploadQueueViewModel* uploads READ uploads CONSTANT)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    // The failed load's line: centred (ErrorOnly, Failed) or in the banner.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY stateChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY stateChanged)
    Q_PROPERTY(bool selecting READ selecting NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    // id -> true for every selected id.
    Q_PROPERTY(QVariantMap selectedIds READ selectedIds NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle NOTIFY selectionChanged)
    // title, select, addMedia, retry, empty, back, cancel, background,
    // uploading, saveToDevice, delete.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    // Loading: the first load; Failed: the bank could not be read at all;
    // ErrorOnly: a failed load left nothing to show (its line with Retry);
    // Empty: nothing in the bank; Items: the grid.
    enum class Phase { Loading, Failed, ErrorOnly, Empty, Items };
    Q_ENUM(Phase)

    static constexpr const char* kForegroundKey = "media-bank";

    MediaBankScreenModel(ProviderContainer& container, bool embedded, QObject* parent = nullptr);
    ~MediaBankScreenModel() override;

    // What the file picker offers.
    static QStringList pickExtensions();

    bool embedded() const { return m_embedded; }
    ChatMediaGridLineModel* lines() const { return m_lines; }
    UploadQueueViewModel* uploads() const;
    Phase phase() const;
    QString errorText() const;
    bool bannerShown() const;
    int itemCount() const { return int(m_items.size()); }
    bool selecting() const { return m_selecting; }
    int selectedCount() const { return int(m_selected.size()); }
    QStringList selectedIdList() const { return m_selected; }
    QVariantMap selectedIds() const;
    QString selectionTitle() const;
    QVariantMap texts() const;
    const QList<MediaBankItem>& items() const { return m_items; }

    // The cache the saves take files from (the app's shared one unless set).
    void setMediaCache(MediaCache* cache) { m_cache = cache; }

    Q_INVOKABLE void refresh();
    // The file picker, then one upload job per picked file.
    Q_INVOKABLE void pickAndUpload();
    // One upload job per path; the first in the foreground.
    void uploadPaths(const QStringList& paths);
    // The foreground bar's job: cancelled, or moved to the background section.
    Q_INVOKABLE void cancelForegroundUpload();
    Q_INVOKABLE void foregroundToBackground();
    // A tap: the gallery at the cell, or a toggle while selecting.
    Q_INVOKABLE void tapCell(const QString& id, int index);
    // A long press: the menu, or a toggle while selecting.
    Q_INVOKABLE void pressCell(QQuickItem* context, const QString& id, QPointF scenePoint);
    // A right click: the menu, nothing while selecting.
    Q_INVOKABLE void rightClickCell(QQuickItem* context, const QString& id, QPointF scenePoint);
    Q_INVOKABLE void enterSelection(const QString& id = {});
    Q_INVOKABLE void exitSelection();
    Q_INVOKABLE void toggleSelect(const QString& id);
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void downloadSelected();
    // The item menu's rows in order (the last, "Remove all", only when the
    // bank holds more than one item).
    QList<MessageMenuAction> itemMenuActions(const QString& id);
    void confirmDelete(const QString& id);
    void confirmRemoveAll(int count);
    // Back: leaves selection mode when on (true), else nothing (false).
    Q_INVOKABLE bool back();
    // The standalone page's own way out.
    Q_INVOKABLE void close();

signals:
    void stateChanged();
    void selectionChanged();
    void textsChanged();

private:
    void followBank();
    std::optional<QString> foregroundJobId() const;
    void rebuildLines();
    void openMenu(QQuickItem* context, const QString& id, QPointF scenePoint);
    std::optional<MediaBankItem> find(const QString& id) const;
    QString tr(const TextPair& pair) const;

    ProviderContainer& m_container;
    bool m_embedded = false;
    ChatMediaGridLineModel* m_lines;
    QList<MediaBankItem> m_items;
    bool m_selecting = false;
    QStringList m_selected;  // in the order of selection
    MediaCache* m_cache = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
