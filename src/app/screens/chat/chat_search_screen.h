#pragma once
// The state of the chat search page (ChatSearchScreen.qml): the query, the
// kind filter, the server's hits with their one-line labels and local
// times, the loader and the error line. A tapped hit closes the page with
// its message id, which the chat screen then jumps to.
//
// Only the answer to the latest search is shown: an earlier query or filter
// that answers late is dropped, so the list always belongs to the selected
// chip and the text that was searched last.
#include "core/base/providers.h"
#include "core/chat/chat_search.h"
#include "models/message.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QVariantList>

class LocalizationsNotifier;

// The hit's one line: its text, else a preview's title, the file's name,
// "Media" for pictures and videos, else its type.
QString chatSearchResultLabel(const Message& message, const LocalizationsNotifier& l10n);
// "yyyy-MM-dd HH:mm" of the creation time in `zone`.
QString chatSearchResultTime(const Message& message, const QTimeZone& zone);

class ChatSearchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the navigator")
    Q_PROPERTY(QString conversationId READ conversationId CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int filter READ filter NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    // [{id, label, time}] in the server's order.
    Q_PROPERTY(QVariantList results READ results NOTIFY stateChanged)
    // [{label, filter}] of the four chips.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY textsChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
    Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY textsChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY textsChanged)
    Q_PROPERTY(QString backText READ backText NOTIFY textsChanged)

public:
    ChatSearchModel(ProviderContainer& container, QString conversationId,
                    QObject* parent = nullptr);
    ~ChatSearchModel() override;

    QString conversationId() const { return m_conversationId; }
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    int filter() const { return int(m_filter); }
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    QVariantList results() const;
    QList<Message> resultMessages() const { return m_results; }
    QVariantList chips() const;
    QString hint() const;
    QString noResultsText() const;
    QString searchText() const;
    QString backText() const;

    // Searches the query with the filter (no debounce, no minimum length).
    Q_INVOKABLE void search();
    // A chip: always searches, also when it was already selected.
    Q_INVOKABLE void chooseFilter(int filter);
    // A tapped hit: the page closes with its message id.
    Q_INVOKABLE void pick(const QString& messageId);
    Q_INVOKABLE void close();

signals:
    void queryChanged();
    void stateChanged();
    void textsChanged();

private:
    ProviderContainer& m_container;
    QString m_conversationId;
    QString m_query;
    ChatSearchFilter m_filter = ChatSearchFilter::all;
    QList<Message> m_results;
    bool m_loading = false;
    QString m_error;
    // Bumped by every search; an answer of an older one is dropped.
    quint64 m_generation = 0;
};
