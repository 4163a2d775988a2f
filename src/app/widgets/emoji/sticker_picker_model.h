#pragma once
// The sticker panel of the composer: the recently sent stickers, then every
// sticker of the server's packs in natural order, as rows of 84 px cells.
// A click sends at the standard size; the size sheet sends at the size chosen.
//
// The panel holds the history notifier for its whole life and shows its
// published list, which records do not change: the "Recently used" grid does
// not reorder under the pointer. Closing the panel publishes what was sent.

#include "core/base/providers.h"
#include "models/previews.h"
#include "widgets/emoji/emoji_view_items.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <functional>

class LocalizationsNotifier;
class StickerHistoryNotifier;
class StickerPacksNotifier;

// Columns of the sticker grid for the window's logical width: 92 px per
// column after 32 px of margins, 4 to 6 columns.
int stickerGridColumnCount(double windowWidth);

class StickerPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hosting view")
    Q_PROPERTY(Mode mode READ mode NOTIFY contentChanged)
    // The centred message (Message mode).
    Q_PROPERTY(QString centerText READ centerText NOTIFY contentChanged)
    Q_PROPERTY(PickerRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY contentChanged)
    Q_PROPERTY(int columns READ columns NOTIFY contentChanged)
    Q_PROPERTY(QString resizeTitle READ resizeTitle NOTIFY contentChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY contentChanged)
    Q_PROPERTY(QString sendText READ sendText NOTIFY contentChanged)

public:
    enum class Mode { Loading, Message, Scroll };
    Q_ENUM(Mode)
    static constexpr double kStandardSize = 150;
    static constexpr double kMinSize = 80;
    static constexpr double kMaxSize = 240;
    using PickAction = std::function<void(const StickerRef&)>;

    StickerPickerModel(ProviderContainer& container, PickAction onPick, QObject* parent = nullptr);
    // Publishes the stickers sent while the panel was open, right after the
    // current task.
    ~StickerPickerModel() override;

    Mode mode() const { return m_mode; }
    QString centerText() const { return m_centerText; }
    PickerRowsModel* rows() { return &m_rows; }
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    int columns() const { return stickerGridColumnCount(m_windowWidth); }
    QString resizeTitle() const;
    QString cancelText() const;
    QString sendText() const;

    // A click on a cell ("recent" or "all" grid, index in that grid).
    Q_INVOKABLE void pick(const QString& grid, int index);
    // The size sheet's "Send", with the slider's exact value.
    Q_INVOKABLE void sendResized(const QString& grid, int index, double size);
    // What the shown lists hold (for the host and tests).
    const QList<StickerRef>& recent() const { return m_recent; }
    const QList<StickerRef>& all() const { return m_all; }

signals:
    void contentChanged();
    void picked(const QString& packId, const QString& file, double size);

private:
    void rebuild();
    const StickerRef* at(const QString& grid, int index) const;
    void send(const StickerRef& sticker);

    StickerPacksNotifier& m_packs;
    StickerHistoryNotifier& m_history;
    DerivedNotifier<bool>& m_offline;
    LocalizationsNotifier& m_l10n;
    PickAction m_onPick;
    PickerRowsModel m_rows;
    Mode m_mode = Mode::Loading;
    QString m_centerText;
    double m_windowWidth = 0;
    QList<StickerRef> m_recent;
    QList<StickerRef> m_all;
};
