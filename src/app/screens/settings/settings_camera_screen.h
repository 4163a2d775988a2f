#pragma once
// "Camera": the default quality of video uploads, picked on a three-part
// button. The page holds no state: the button follows the quality notifier.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

class SettingsCameraScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // [{ "value": "sd", "label": "SD" }, ...], in the button's order.
    Q_PROPERTY(QVariant qualities READ qualities CONSTANT)
    // The stored name of the current quality ("sd", "hd", "two_k").
    Q_PROPERTY(QString quality READ quality NOTIFY qualityChanged)

public:
    explicit SettingsCameraScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant texts() const;
    QVariant qualities() const;
    QString quality() const;

    // A segment chosen, by the quality's stored name; an empty selection (or
    // a name that is none of them) changes nothing.
    Q_INVOKABLE void chooseQuality(const QString& name);

signals:
    void textsChanged();
    void qualityChanged();

private:
    ProviderContainer& m_container;
};

// The hub's row that opens the page.
extern const TextPair kSettingsCameraRow;
extern const TextPair kSettingsCameraRowSubtitle;
