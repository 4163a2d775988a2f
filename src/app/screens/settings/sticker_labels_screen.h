#pragma once
// Giving each sticker of the server's packs a short meaning, which the
// persona reads to pick a fitting sticker. One label per request; the packs
// load again after each save.

#include "core/base/providers.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class StickerLabelsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // "loading", "failed", "empty" or "data".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // [{name, stickers: [{packId, file, url, label, labelled}]}], stickers in sticker order.
    Q_PROPERTY(QVariantList packs READ packs NOTIFY changed)

public:
    explicit StickerLabelsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    QString state() const;
    QVariantList packs() const;

    // The dialog's answer for one sticker: trimmed; an answer equal to the
    // current label sends nothing, an empty one clears the label.
    Q_INVOKABLE void saveLabel(const QString& packId, const QString& file, const QString& answer);

signals:
    void textsChanged();
    void changed();
    // A save ended, sent or not (tests wait on it).
    void saveFinished();

private:
    QString currentLabel(const QString& packId, const QString& file) const;

    ProviderContainer& m_container;
};
