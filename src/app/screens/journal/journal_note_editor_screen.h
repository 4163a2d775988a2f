#pragma once
// One note (JournalNoteEditorScreen.qml): a note with content opens for
// reading with its links live, an empty one for writing. While writing, the
// title and body save 500 ms after the last keystroke and once more when the
// editor closes, unless nothing changed or the note was deleted from here.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

#include <memory>

class AppTimer;
class QQuickItem;

class JournalNoteEditorScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY fieldsChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY fieldsChanged)
    Q_PROPERTY(QString viewTitle READ viewTitle NOTIFY fieldsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    // The note was empty when opened: the body takes the keyboard at once.
    Q_PROPERTY(bool focusBody READ focusBody CONSTANT)

public:
    static constexpr int kSaveDelayMs = 500;

    JournalNoteEditorScreenModel(ProviderContainer& container, QString localId,
                                 QObject* parent = nullptr);
    ~JournalNoteEditorScreenModel() override;

    QVariantMap texts() const;
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QString body() const { return m_body; }
    void setBody(const QString& body);
    QString viewTitle() const;
    bool editing() const { return m_editing; }
    bool focusBody() const { return m_focusBody; }

    // The item with the fields as they are now (title trimmed).
    JournalItem currentItem() const;

    Q_INVOKABLE void enterEditMode();
    Q_INVOKABLE void showMenu(QQuickItem* context, double x, double y);
    // The menu's "Delete": no save from here on, the close's included; the
    // editor closes once the item is gone.
    Q_INVOKABLE void deleteItem();
    Q_INVOKABLE void close();

signals:
    void textsChanged();
    void fieldsChanged();
    void editingChanged();

private:
    void scheduleSave();
    void save();
    void flushOnExit();

    ProviderContainer& m_container;
    JournalItem m_item;
    QString m_title;
    QString m_body;
    bool m_editing = false;
    bool m_focusBody = false;
    bool m_deleted = false;
    std::unique_ptr<AppTimer> m_saveTimer;
};
