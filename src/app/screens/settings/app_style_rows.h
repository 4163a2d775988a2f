#pragma once
// The switch rows of "Look & behaviour", one table per card: what each row
// shows (pastel tile, texts), where its value lives and how it is changed.
// Every value belongs to a notifier elsewhere that loads it at start-up and
// writes it back on change, so a row always shows the stored value and a
// change survives a restart. The list model follows those notifiers: a row
// comes and goes with its condition, and only changed rows are announced.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QColor>
#include <QList>

struct AppStyleSwitchRow {
    // The row's objectName.
    const char* id;
    // Chooses the tile's pastel colour; never shown.
    const char* pastelKey;
    const char* icon;
    // 0: the tile's default icon colour.
    QRgb iconColor;
    const TextPair* title;
    // Null: no subtitle. `subtitleOff` null: the same subtitle either way.
    const TextPair* subtitleOn;
    const TextPair* subtitleOff;
    bool (*value)(ProviderContainer&);
    void (*set)(ProviderContainer&, bool);
    // Null: always changeable. A row that cannot be changed is shown
    // disabled, still with its stored value.
    bool (*changeable)(ProviderContainer&);
    // Null: always shown.
    bool (*shown)(ProviderContainer&);
    // The notifiers the row's value and conditions come from.
    QList<NotifierBase*> (*sources)(ProviderContainer&);
};

// "Home screen": hide the group chat card, hide the activity card.
const QList<AppStyleSwitchRow>& appStyleHomeRows();
// The chat preferences card: animations, thumbnails and the five previews.
const QList<AppStyleSwitchRow>& appStyleChatRows();
// "Behaviour": reopen the last tab, start videos muted.
const QList<AppStyleSwitchRow>& appStyleBehaviourRows();

class AppStyleSwitchRowsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the look and behaviour page")
public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        PastelKeyRole,
        IconRole,
        IconColorRole,
        TitleRole,
        SubtitleRole,
        CheckedRole,
        InteractiveRole,
    };
    AppStyleSwitchRowsModel(ProviderContainer& container, const QList<AppStyleSwitchRow>& table,
                            QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The switch of the shown row `row` asked for `value`; a row that cannot
    // be changed now ignores it.
    Q_INVOKABLE void toggle(int row, bool value);
    // The ids of the rows shown, in order.
    QStringList shownIds() const;

private:
    // What one shown row displays, to tell which rows changed.
    struct Shown {
        int tableIndex = -1;
        QString title;
        QString subtitle;
        bool checked = false;
        bool interactive = false;
        bool operator==(const Shown&) const = default;
    };
    Shown snapshot(int tableIndex) const;
    void refresh();

    ProviderContainer& m_container;
    const QList<AppStyleSwitchRow>& m_table;
    QList<Shown> m_rows;
};
