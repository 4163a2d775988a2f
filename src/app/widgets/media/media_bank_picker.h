#pragma once
// The composer's media bank panel: a strip of the bank's items, each 88 px
// square, that sends the tapped one into the chat without a new upload (the
// message carries the item's own media). Reading it may be the bank's first
// read, which loads it and follows its changes.
#include "core/base/keyed_list_model.h"
#include "core/base/providers.h"
#include "models/server_items.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <functional>

class MediaBankStripModel : public KeyedListModel<MediaBankItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by its panel's model")
public:
    enum Role { IdRole = Qt::UserRole + 1, TypeRole, ThumbRole };

    using KeyedListModel::KeyedListModel;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setItems(QList<MediaBankItem> items) { applyRows(std::move(items)); }

protected:
    QString keyOf(const MediaBankItem& item) const override { return item.id; }
};

class MediaBankPickerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer")
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(MediaBankStripModel* items READ items CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(QString retryText READ retryText NOTIFY textsChanged)

public:
    // Failed: the bank could not be read at all (Retry); a failed load looks
    // like an empty bank here.
    enum class Phase { Loading, Failed, Empty, Items };
    Q_ENUM(Phase)

    MediaBankPickerModel(ProviderContainer& container, std::function<void(MediaBankItem)> onPick,
                         QObject* parent = nullptr);

    Phase phase() const;
    MediaBankStripModel* items() const { return m_items; }
    QString title() const;
    QString emptyText() const;
    QString retryText() const;

    Q_INVOKABLE void pick(const QString& id);
    Q_INVOKABLE void retry();

signals:
    void stateChanged();
    void textsChanged();

private:
    void follow();

    ProviderContainer& m_container;
    std::function<void(MediaBankItem)> m_onPick;
    MediaBankStripModel* m_items;
};
