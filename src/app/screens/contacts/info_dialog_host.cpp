/*
 * Holds one pending question and the answer so far: ask() stores the spec and callback, the
 * setters record what the user types or ticks, and answerDialog() closes the dialog and hands the
 * result over. Whether m_spec is set is the sole test for an open dialog, so a setter or answer
 * that arrives after closing does nothing. dialog() builds the view's map afresh from the spec and
 * the running answer on each read.
 */
#include "screens/contacts/info_dialog_host.h"

InfoDialogHost::~InfoDialogHost() = default;

QVariantMap InfoDialogHost::dialog() const {
    if (!m_spec) return {{QStringLiteral("open"), false}};
    QVariantList actions;
    // Position decides the confirming button: of two actions, index 1 gets confirm, and filled too
    // unless filledConfirm is false.
    for (int i = 0; i < m_spec->actions.size(); ++i)
        actions.append(QVariantMap{
            {QStringLiteral("text"), m_spec->actions[i].first},
            {QStringLiteral("value"), m_spec->actions[i].second},
            {QStringLiteral("filled"), m_spec->filledConfirm && i == m_spec->actions.size() - 1},
            {QStringLiteral("confirm"), i == m_spec->actions.size() - 1}});
    QVariantList options;
    for (const auto& [id, label] : m_spec->options)
        options.append(QVariantMap{{QStringLiteral("id"), id},
                                   {QStringLiteral("label"), label},
                                   {QStringLiteral("checked"), m_answer.checked.contains(id)}});
    return {{QStringLiteral("open"), true},
            {QStringLiteral("title"), m_spec->title},
            {QStringLiteral("body"), m_spec->body},
            {QStringLiteral("hasField"), m_spec->field.has_value()},
            {QStringLiteral("field"), m_answer.field},
            {QStringLiteral("hint"), m_spec->hint},
            {QStringLiteral("danger"), m_spec->danger},
            {QStringLiteral("actions"), actions},
            {QStringLiteral("options"), options}};
}

void InfoDialogHost::setDialogField(const QString& text) {
    if (!m_spec) return;
    m_answer.field = text;  // the view's field already shows it
}

void InfoDialogHost::setDialogOption(const QString& id, bool checked) {
    if (!m_spec || checked == m_answer.checked.contains(id)) return;
    if (checked)
        m_answer.checked.append(id);
    else
        m_answer.checked.removeAll(id);
    emit dialogChanged();
}

void InfoDialogHost::answerDialog(const QString& value) {
    if (!m_spec) return;
    // Answer, callback and spec are taken out before the callback runs, so a callback may call
    // ask() without its new dialog being wiped here.
    InfoDialogAnswer answer = std::exchange(m_answer, {});
    answer.value = value;
    auto onAnswer = std::exchange(m_onAnswer, {});
    m_spec.reset();
    emit dialogChanged();
    if (onAnswer) onAnswer(answer);
}

void InfoDialogHost::ask(InfoDialogSpec spec,
                         std::function<void(const InfoDialogAnswer&)> onAnswer) {
    // The empty value lets the old callback see a dismissal before its state is overwritten.
    if (m_spec) answerDialog(QString());
    m_answer = {};
    m_answer.field = spec.field.value_or(QString());
    m_spec = std::move(spec);
    m_onAnswer = std::move(onAnswer);
    emit dialogChanged();
}
