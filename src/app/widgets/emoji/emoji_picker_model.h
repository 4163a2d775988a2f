#pragma once
// The emoji panel of the composer: recent emoji and the six pack sections as
// rows of 44 px cells, following the packs, the history and the language.
// The panel keeps no state of its own: every change rebuilds the rows.

#include "core/base/providers.h"
#include "core/emoji/emoji_catalog.h"
#include "models/previews.h"
#include "widgets/emoji/emoji_view_items.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <functional>

class EmojiAllPacksNotifier;
class EmojiHistoryNotifier;
class LocalizationsNotifier;
class TextPair;

struct EmojiPickerSection {
    const char* packFolder;
    const TextPair* title;
};
// The pack sections, in the order the panel shows them.
const QList<EmojiPickerSection>& emojiPickerSections();

class EmojiPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the hosting view")
    Q_PROPERTY(Status status READ status NOTIFY contentChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY contentChanged)
    Q_PROPERTY(PickerRowsModel* rows READ rows CONSTANT)
    // The width the grids have (the panel's less its insets).
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY contentChanged)
    Q_PROPERTY(int columns READ columns NOTIFY contentChanged)

public:
    enum class Status { Loading, Failed, Loaded };
    Q_ENUM(Status)
    using PickAction = std::function<void(const AnimatedEmojiRef&)>;

    EmojiPickerModel(ProviderContainer& container, PickAction onPick, QObject* parent = nullptr);

    Status status() const { return m_status; }
    QString errorText() const;
    PickerRowsModel* rows() { return &m_rows; }
    double gridWidth() const { return m_gridWidth; }
    void setGridWidth(double width);
    int columns() const { return emojiGridColumnCount(m_gridWidth); }

    // A tap on a cell.
    Q_INVOKABLE void pick(const QString& packId, const QString& id, const QString& label);

signals:
    void contentChanged();
    void picked(const QString& packId, const QString& id);

private:
    void rebuild();

    EmojiAllPacksNotifier& m_packs;
    EmojiHistoryNotifier& m_history;
    LocalizationsNotifier& m_l10n;
    PickAction m_onPick;
    PickerRowsModel m_rows;
    Status m_status = Status::Loading;
    double m_gridWidth = 0;
    // The history's last list, shown while it reloads or after it failed.
    QList<AnimatedEmojiRef> m_lastHistory;
};

// The recent emoji that the loaded packs hold, in history order; items of
// packs or ids not loaded are left out (they stay stored).
QList<EmojiEntry> resolveRecentEmoji(const QList<AnimatedEmojiRef>& history,
                                     const QList<EmojiPack>& packs);
