#pragma once
// "Language": follow the device, English or Hungarian. The page keeps no
// state of its own; the marked row follows the language notifier, so a
// choice made elsewhere shows here at once.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

class LanguageSettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // [{ value, title, subtitle, badge ("" for the pastel phone tile), selected }]
    // in the list's order: system, en, hu.
    Q_PROPERTY(QVariant options READ options NOTIFY optionsChanged)

public:
    explicit LanguageSettingsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant texts() const;
    QVariant options() const;

    // A row tapped, by its value ("system", "en", "hu"); choosing the current
    // language again is allowed and stores it again. Unknown values change nothing.
    Q_INVOKABLE void choose(const QString& value);

signals:
    void textsChanged();
    void optionsChanged();

private:
    ProviderContainer& m_container;
};

// The hub's row that opens the page.
extern const TextPair kLanguageSettingsRow;
