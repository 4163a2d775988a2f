#pragma once
// The journal's main screen (NotesScreen.qml): notes as cards, checklists and
// tickets as rows, one section shown at a time, the quick-reference header
// over the notes, an add button and each item's menu. Everything it shows is
// the journal's view state; every change goes through the journal notifier.

#include "core/base/providers.h"
#include "models/journal_models.h"
#include "screens/journal/journal_rows_model.h"

#include <QObject>
#include <QVariantMap>
#include "l10n/text_pair.h"

#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Pushes the editor of the item's kind (notes, checklists, tickets).
void openJournalItemEditor(ProviderContainer& container, const JournalItem& item);
// The item of that id in the journal's current view, if any.
std::optional<JournalItem> currentJournalItem(ProviderContainer& container, const QString& localId);

// Whether a secondary click (right button) on a card or row opens the item's
// menu: whenever the desktop layout is in force. On the desktop every layout
// preference resolves to the desktop layout; without a container to read the
// preference from, the answer is yes as well.
bool notesDesktopMenu(ProviderContainer* container);

class NotesScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home's panel")
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY journalChanged)
    Q_PROPERTY(bool hasData READ hasData NOTIFY journalChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY journalChanged)
    Q_PROPERTY(int section READ section WRITE selectSection NOTIFY sectionChanged)
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY columnsChanged)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(JournalRowsModel* notes READ notes CONSTANT)
    Q_PROPERTY(JournalRowsModel* checklists READ checklists CONSTANT)
    Q_PROPERTY(JournalRowsModel* tickets READ tickets CONSTANT)
    Q_PROPERTY(QString phone READ phone NOTIFY journalChanged)
    Q_PROPERTY(QString address READ address NOTIFY journalChanged)
    Q_PROPERTY(bool showPhone READ showPhone NOTIFY quickRefChanged)
    Q_PROPERTY(bool showAddress READ showAddress NOTIFY quickRefChanged)
    // The layout preference is read once at start-up; it holds for the run.
    Q_PROPERTY(bool desktopMenu READ desktopMenu CONSTANT)

public:
    explicit NotesScreenModel(ProviderContainer& container, QObject* parent = nullptr);

    QVariantMap texts() const;
    bool loading() const;
    bool hasData() const;
    bool failed() const;
    int section() const { return m_section; }
    void selectSection(int section);
    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    int columns() const;
    JournalRowsModel* notes() const { return m_notes; }
    JournalRowsModel* checklists() const { return m_checklists; }
    JournalRowsModel* tickets() const { return m_tickets; }
    QString phone() const;
    QString address() const;
    bool showPhone() const;
    bool showAddress() const;
    bool desktopMenu() const { return notesDesktopMenu(&m_container); }

    // A new item of the section's kind, then its editor.
    Q_INVOKABLE void createNew();
    Q_INVOKABLE void openItem(const QString& localId);
    // The item's menu at a point of `context` (item coordinates).
    Q_INVOKABLE void showMenu(const QString& localId, QQuickItem* context, double x, double y);
    // The quick-reference header's edit: the profile with one line ("phone"
    // or "address") replaced by the trimmed text; the other stays as it is.
    Q_INVOKABLE void saveProfileField(const QString& field, const QString& value);
    // The overlay's copy: the value as stored, and a toast.
    Q_INVOKABLE void copyText(const QString& text);
    // Rebuilds the rows (the time of day decides the ticket groups).
    Q_INVOKABLE void rebuild();

signals:
    void textsChanged();
    void journalChanged();
    void sectionChanged();
    void columnsChanged();
    void quickRefChanged();

private:
    QString text(const TextPair& pair) const;

    ProviderContainer& m_container;
    int m_section = 0;
    double m_windowWidth = 0;
    JournalRowsModel* m_notes;
    JournalRowsModel* m_checklists;
    JournalRowsModel* m_tickets;
};
