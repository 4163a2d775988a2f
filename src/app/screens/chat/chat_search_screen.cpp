/*
 * Searches one conversation and returns the chosen message to the page that opened it. The view
 * sets the query and calls search, or picks a filter, which searches at once; the answer comes
 * back through a coroutine and is announced by stateChanged. A generation counter ties each answer
 * to its search, so only the latest one changes the state. Labels, times and chips are built when
 * read, in the current language and time zone. Picking a result closes the page with the message
 * id as its value.
 */
#include "screens/chat/chat_search_screen.h"

#include "core/net/api_client.h"
#include "core/net/api_errors.h"
#include "core/shell/app_navigator.h"
#include "core/shell/localizations.h"
#include "core/shell/page_registry.h"
#include "l10n/text_pair.h"

#include <QCoro/QCoroTask>

namespace {
namespace SearchTexts {
const TextPair hint{"Search in chat", "Keresés a beszélgetésben"};
const TextPair all{"All", "Mind"};
const TextPair text{"Text", "Szöveg"};
const TextPair media{"Media", "Média"};
const TextPair links{"Links", "Linkek"};
const TextPair none{"No messages found", "Nincs találat"};
const TextPair search{"Search", "Keresés"};
const TextPair back{"Back", "Vissza"};
}  // namespace SearchTexts

// `failed` is kept apart from the error text, so a failure with an empty message is still told
// from a search without hits.
struct SearchOutcome {
    QList<Message> messages;
    QString error;
    bool failed = false;
};

// Takes its strings by value, as the coroutine outlives the call that started it. Exceptions are
// turned into an outcome, so the model's callback runs and can end the loading state.
QCoro::Task<SearchOutcome> runSearch(ApiClient* api, QString conversationId,
                                     ChatSearchFilter filter, QString query) {
    try {
        auto searching = searchMessages(api, std::move(conversationId), filter, std::move(query));
        QList<Message> messages = co_await std::move(searching);
        co_return SearchOutcome{std::move(messages), {}, false};
    } catch (const std::exception& e) {
        co_return SearchOutcome{{}, apiErrorMessage(e), true};
    }
}
}  // namespace

// Takes the first thing that can describe the message: its text, a preview title, the media name,
// then the type. An unnamed image is labelled "Media", while an unnamed message of type "file"
// shows that raw type.
QString chatSearchResultLabel(const Message& message, const LocalizationsNotifier& l10n) {
    const QString text = message.text.value_or(QString()).trimmed();
    if (!text.isEmpty()) return text;
    if (!message.imdbPreviews.isEmpty()) return message.imdbPreviews.first().title;
    if (!message.youtubePreviews.isEmpty()) return message.youtubePreviews.first().title;
    if (!message.linkPreviews.isEmpty()) return message.linkPreviews.first().title;
    if (message.media && message.media->name && !message.media->name->isEmpty())
        return *message.media->name;
    if (message.type == QLatin1String("image") || message.type == QLatin1String("video"))
        return l10n.text(SearchTexts::media);
    return message.type;
}

// The zone is applied before formatting and can change the date: 23:30 UTC reads 00:30 of the next
// day at UTC+1.
QString chatSearchResultTime(const Message& message, const QTimeZone& zone) {
    return message.createdAt.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

ChatSearchModel::ChatSearchModel(ProviderContainer& container, QString conversationId,
                                 QObject* parent)
    : QObject(parent), m_container(container), m_conversationId(std::move(conversationId)) {
    // Both signals are needed on a language switch, because result labels can hold translated text
    // as well.
    container.read(appLocalizationsProvider).onSwitch(this, [this] {
        emit textsChanged();
        emit stateChanged();
    });
}

ChatSearchModel::~ChatSearchModel() = default;

// Stores the text without searching; search reads it when it is called. Setting the same text
// again emits nothing.
void ChatSearchModel::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    emit queryChanged();
}

QVariantList ChatSearchModel::results() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QVariantList out;
    out.reserve(m_results.size());
    for (const Message& m : m_results)
        out.append(QVariantMap{{QStringLiteral("id"), m.id},
                               {QStringLiteral("label"), chatSearchResultLabel(m, l10n)},
                               {QStringLiteral("time"), chatSearchResultTime(m, zone)}});
    return out;
}

QVariantList ChatSearchModel::chips() const {
    const auto& l10n = m_container.read(appLocalizationsProvider);
    const auto chip = [&](const TextPair& label, ChatSearchFilter filter) {
        // The filter travels as a number, the same one that chooseFilter takes back and checks.
        return QVariantMap{{QStringLiteral("label"), l10n.text(label)},
                           {QStringLiteral("filter"), int(filter)}};
    };
    return {chip(SearchTexts::all, ChatSearchFilter::all),
            chip(SearchTexts::text, ChatSearchFilter::text),
            chip(SearchTexts::media, ChatSearchFilter::media),
            chip(SearchTexts::links, ChatSearchFilter::links)};
}

QString ChatSearchModel::hint() const {
    return m_container.read(appLocalizationsProvider).text(SearchTexts::hint);
}
QString ChatSearchModel::noResultsText() const {
    return m_container.read(appLocalizationsProvider).text(SearchTexts::none);
}
QString ChatSearchModel::searchText() const {
    return m_container.read(appLocalizationsProvider).text(SearchTexts::search);
}
QString ChatSearchModel::backText() const {
    return m_container.read(appLocalizationsProvider).text(SearchTexts::back);
}

// Can be called while another search is running. The old results stay in place until a new answer
// replaces them, and they also survive a failed search.
void ChatSearchModel::search() {
    // If search 1 is still running when search 2 starts, the counter is 2, and the late answer
    // carrying 1 is dropped.
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_error.clear();
    emit stateChanged();
    // Filter and query are copied into the task here, so edits made while it runs take effect with
    // the next search.
    QCoro::connect(runSearch(&m_container.read(apiProvider), m_conversationId, m_filter, m_query),
                   this, [this, generation](SearchOutcome outcome) {
                       // A later search runs or has answered: this one is stale.
                       if (generation != m_generation) return;
                       // Reached only by the latest search, so a stale answer cannot end the
                       // loading state of a newer one.
                       m_loading = false;
                       if (outcome.failed)
                           m_error = outcome.error;
                       else
                           m_results = std::move(outcome.messages);
                       emit stateChanged();
                   });
}

// The number comes in unchecked, so values outside the enum are ignored. The test relies on `all`
// being the lowest and `links` the highest value; a filter added outside them would be refused.
void ChatSearchModel::chooseFilter(int filter) {
    if (filter < int(ChatSearchFilter::all) || filter > int(ChatSearchFilter::links)) return;
    m_filter = ChatSearchFilter(filter);
    emit stateChanged();
    search();
}

// The id becomes the result of the push in ChatScreenModel::openSearch, which then jumps to that
// message.
void ChatSearchModel::pick(const QString& messageId) {
    m_container.read(appNavigatorProvider).pop(messageId);
}

void ChatSearchModel::close() {
    m_container.read(appNavigatorProvider).pop();
}

namespace {
const PageRegistration chatSearchPage{
    {QStringLiteral("ChatSearchScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/chat/ChatSearchScreen.qml")),
     [](ProviderContainer& c, const AppPage& page) -> QObject* {
         // Created without a parent, so ownership passes to the caller. A missing argument gives
         // an empty conversation id.
         return new ChatSearchModel(c,
                                    page.args.value(QStringLiteral("conversationId")).toString());
     }}};
}  // namespace
