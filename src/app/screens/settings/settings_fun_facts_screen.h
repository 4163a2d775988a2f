#pragma once
// "Fun facts": a card of trivia numbers about Quillo and its making. The
// figures about the code come from the build (fun_facts_figures.h); the
// table's own texts are English in both languages.

#include "core/base/providers.h"
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

struct FunFact {
    QString emoji;
    QString title;
    QString value;
    QString caption;
};

// The fourteen facts in the page's order.
QList<FunFact> funFacts();

class SettingsFunFactsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the navigator")
    Q_PROPERTY(QVariant texts READ texts NOTIFY textsChanged)
    // [{ emoji, title, value, caption, tileColor }]
    Q_PROPERTY(QVariant facts READ facts CONSTANT)

public:
    explicit SettingsFunFactsScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariant texts() const;
    QVariant facts() const;

signals:
    void textsChanged();

private:
    ProviderContainer& m_container;
};

// The hub's row that opens the page.
extern const TextPair kSettingsFunFactsRow;
extern const TextPair kSettingsFunFactsRowSubtitle;
