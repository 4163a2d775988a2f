#pragma once
// One dialog at a time for the contact and group pages: the page's model
// describes it (title, text, an optional text field, tick-box options and
// buttons) and receives the answer; the view only draws it. When the page's
// model is gone the answer has nowhere to go, so nothing that follows a
// dialog runs for a closed page.
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

struct InfoDialogSpec {
    QString title;
    QString body;
    std::optional<QString> field;  // a text field holding this text
    QString hint;
    QList<std::pair<QString, QString>> options;  // {id, label}: tick boxes
    // {text, value}; the last one is the filled, confirming button.
    QList<std::pair<QString, QString>> actions;
    bool danger = false;        // the confirming button in red
    bool filledConfirm = true;  // false: the confirming button is text only
};

struct InfoDialogAnswer {
    QString value;        // empty when dismissed
    QString field;        // the text field's text, untrimmed
    QStringList checked;  // ticked option ids in the order of ticking
};

class InfoDialogHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the contact and group page models")
    // {open, title, body, hasField, field, hint, danger, actions: [{text,
    // value, filled}], options: [{id, label, checked}]}
    Q_PROPERTY(QVariantMap dialog READ dialog NOTIFY dialogChanged)

public:
    using QObject::QObject;
    ~InfoDialogHost() override;

    QVariantMap dialog() const;
    bool dialogOpen() const { return m_spec.has_value(); }

    Q_INVOKABLE void setDialogField(const QString& text);
    Q_INVOKABLE void setDialogOption(const QString& id, bool checked);
    // A button's value, or "" when the dialog was dismissed.
    Q_INVOKABLE void answerDialog(const QString& value);

signals:
    void dialogChanged();

protected:
    // A dialog already open is dismissed first.
    void ask(InfoDialogSpec spec, std::function<void(const InfoDialogAnswer&)> onAnswer);

private:
    std::optional<InfoDialogSpec> m_spec;
    InfoDialogAnswer m_answer;
    std::function<void(const InfoDialogAnswer&)> m_onAnswer;
};
