#pragma once
// One checklist (JournalChecklistEditorScreen.qml): its name and entries.
// Adding, ticking and removing an entry saves at once; the name saves 400 ms
// after the last change and once more when the editor closes, unless the
// checklist was deleted from here.

#include "core/base/providers.h"
#include "models/journal_models.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class AppTimer;
class QQuickItem;

class JournalChecklistEditorScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // {entryId, text, checked} in the order they were added.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY entriesChanged)
    Q_PROPERTY(int checkedCount READ checkedCount NOTIFY entriesChanged)
    Q_PROPERTY(int total READ total NOTIFY entriesChanged)
    Q_PROPERTY(QString progress READ progress NOTIFY entriesChanged)

public:
    static constexpr int kSaveDelayMs = 400;

    JournalChecklistEditorScreenModel(ProviderContainer& container, QString localId,
                                      QObject* parent = nullptr);
    ~JournalChecklistEditorScreenModel() override;

    QVariantMap texts() const;
    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QVariantList entries() const;
    int checkedCount() const;
    int total() const { return int(m_item.checklistItems.size()); }
    QString progress() const;

    // The working copy with the name as typed, trimmed.
    JournalItem currentItem() const;

    // False (and nothing added) for a text of blanks only.
    Q_INVOKABLE bool addItem(const QString& text);
    Q_INVOKABLE void toggle(int index);
    Q_INVOKABLE void removeItem(int index);
    Q_INVOKABLE void showMenu(QQuickItem* context, double x, double y);
    // The menu's "Delete": no save from here on, the close's included; the
    // editor closes once the item is gone.
    Q_INVOKABLE void deleteItem();

signals:
    void textsChanged();
    void titleChanged();
    void entriesChanged();

private:
    void setEntries(QList<JournalChecklistEntry> entries);
    void persist();

    ProviderContainer& m_container;
    JournalItem m_item;
    QString m_title;
    bool m_deleted = false;
    std::unique_ptr<AppTimer> m_saveTimer;
};
