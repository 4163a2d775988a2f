/*
 * Turns a message's inputs into card maps for QML and loads the pictures those cards point to. A
 * setter stores its input; once QML has finished building the group, restart drops fetched
 * results, rebuilds the cards from what is stored and starts a coroutine for the rest. Each run
 * takes a new generation from the shared gate, and its callback checks that number before it
 * touches m_fetched and rebuilds again. OutsideImageLoader works apart from the groups, with its
 * own request counter in the same role.
 */
#include "widgets/link_preview/preview_cards_models.h"

#include "core/base/async.h"
#include "core/link_preview/link_preview_quality.h"
#include "core/link_preview/on_device_fetch.h"
#include "core/link_preview/outside_web.h"
#include "core/link_preview/preview_link_open.h"
#include "core/link_preview/video_link_patterns.h"
#include "core/link_preview/video_previews.h"
#include "core/media/media_cache.h"

#include <QJSValue>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPreviewCards, "quillo.link_preview.cards")

namespace {

// A function-local static, so the source exists from the first call on, whatever the order in
// which other statics are initialised.
std::function<ApiClient*()>& apiSource() {
    static std::function<ApiClient*()> source;
    return source;
}

// The media cache's client is the fallback for an empty std::function, so setting an empty source
// brings the default back. A source that returns null yields null, without a fallback.
ApiClient* currentApi() {
    if (const auto& source = apiSource()) return source();
    return MediaCache::instance().apiClient();
}

// A JS array assigned in QML can arrive wrapped in a QJSValue; toVariant turns it into plain lists
// and maps that can be compared and stored. Undefined or null gives an empty list.
QVariantList objectsOf(const QVariant& value) {
    QVariant plain = value;
    if (plain.canConvert<QJSValue>()) plain = plain.value<QJSValue>().toVariant();
    return plain.toList();
}

// Parses every object; one that fails is left out and logged, the rest stay.
template <class Record>
QList<Record> parseAll(const QVariantList& objects, const char* what) {
    QList<Record> out;
    for (const QVariant& item : objects) {
        try {
            // An item that does not convert to a map reaches fromJson as an empty object.
            out.append(Record::fromJson(QJsonObject::fromVariantMap(item.toMap())));
        } catch (const std::exception& e) {
            qCWarning(lcPreviewCards) << "stored" << what << "preview left out:" << e.what();
        }
    }
    return out;
}

// Eight hex digits with alpha first, which QML reads as #AARRGGBB: 0xFF010101 becomes "#ff010101".
// The zero padding keeps the length at eight when the alpha is below 0x10.
QString colourName(quint32 argb) {
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0'));
}

// Both strings are taken by value because the coroutine can outlive the call that starts it, and
// references could dangle across the co_await. A std::exception on the way is logged and becomes
// nullopt, so the caller handles a missing path instead of a throw.
QCoro::Task<std::optional<QString>> loadOutsideImage(QString url, QString referer) {
    try {
        // The cache's downloads check the address and connect to it.
        const QUrl named(url, QUrl::StrictMode);
        if (!named.isValid())
            throw OutsideFetchError(OutsideFetchError::Kind::refused,
                                    QStringLiteral("bad address"));
        MediaHeaders headers;
        if (!referer.isEmpty()) headers.insert("Referer", referer.toUtf8());
        auto getting = MediaCache::outsideImages().manager().getSingleFile(
            named.toString(QUrl::FullyEncoded), headers);
        const CachedMediaFile file = co_await std::move(getting);
        co_return file.path;
    } catch (const std::exception& e) {
        qCInfo(lcPreviewCards) << "outside image not loaded:" << e.what();
        co_return std::nullopt;
    }
}

}  // namespace

// ---- shared ----

PreviewCardsModelBase::PreviewCardsModelBase(QObject* parent)
    : QObject(parent), m_api(currentApi()) {}

// The gate is shared, so it can outlive the group: a fetch still holding it finds alive false and
// a generation that has moved past its own.
PreviewCardsModelBase::~PreviewCardsModelBase() {
    m_gate->alive = false;
    ++m_gate->generation;
}

// Groups that already exist keep the client they read in their constructor.
void PreviewCardsModelBase::setApiClientSource(std::function<ApiClient*()> source) {
    apiSource() = std::move(source);
}

// A new conversation id alone restarts nothing; cards and fetched results stay until another input
// restarts the group.
void PreviewCardsModelBase::setConversationId(const QString& id) {
    if (id == m_conversationId) return;
    m_conversationId = id;
    emit inputsChanged();
}

void PreviewCardsModelBase::setMessageId(const QString& id) {
    if (id == m_messageId) return;
    m_messageId = id;
    emit inputsChanged();
    messageChanged();
}

// For pages and videos, new text counts as a new message. Where textRestarts is false, as for
// films, the fetched results and a running fetch are kept, and the new text is searched for ids at
// the next restart.
void PreviewCardsModelBase::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    emit inputsChanged();
    if (textRestarts())
        messageChanged();
    else if (m_complete)
        rebuild();
}

void PreviewCardsModelBase::setStoredPreviews(const QVariant& previews) {
    const QVariantList objects = objectsOf(previews);
    // Both sides are compared as plain lists, so a new JS array with equal content does not throw
    // away fetched results.
    if (objects == objectsOf(m_storedJson)) return;
    m_storedJson = QVariant(objects);
    // Must come before messageChanged, because restart reads the parsed list. It also runs before
    // the component is complete, so the first restart finds the list ready.
    parseStored(objects);
    emit inputsChanged();
    messageChanged();
}

// QML assigns the initial properties before this call. Until then the setters just store values,
// so a group starts once with its inputs in place and not once per property.
void PreviewCardsModelBase::componentComplete() {
    m_complete = true;
    restart();
}

void PreviewCardsModelBase::messageChanged() {
    if (m_complete) restart();
}

int PreviewCardsModelBase::nextGeneration() {
    return ++m_gate->generation;
}

// An equal list emits nothing, which spares QML from building its delegates again after a rebuild
// that changed nothing.
void PreviewCardsModelBase::setCards(QVariantList cards) {
    if (cards == m_cards) return;
    m_cards = std::move(cards);
    emit cardsChanged();
}

void PreviewCardsModelBase::setLoading(bool loading) {
    if (loading == m_loading) return;
    m_loading = loading;
    emit cardsChanged();
}

void PreviewCardsModelBase::open(int index) {
    // Ignores an index that no longer fits, such as one from a delegate that outlived a shorter
    // list.
    if (index < 0 || index >= m_cards.size()) return;
    const QString url = m_cards.at(index).toMap().value(QStringLiteral("url")).toString();
    // The link is a parameter, not a capture: captures live in the lambda object, a temporary that
    // is gone when this statement ends, while parameters are copied into the coroutine's frame and
    // survive its suspension.
    fireAndForget(
        [](QString link) -> QCoro::Task<void> {
            auto opening = openPreviewLink(link);
            co_await std::move(opening);
        }(url),
        QStringLiteral("preview card open"));
}

// ---- pages ----

LinkPreviewCardsModel::LinkPreviewCardsModel(QObject* parent) : PreviewCardsModelBase(parent) {}

// A switch filters the pages already held and starts no fetch; the next runFetch passes the
// current switches on.
void LinkPreviewCardsModel::setMasterSwitch(bool on) {
    if (on == m_switches.master) return;
    m_switches.master = on;
    emit switchesChanged();
    if (m_complete) rebuild();
}

void LinkPreviewCardsModel::setInstagramSwitch(bool on) {
    if (on == m_switches.instagram) return;
    m_switches.instagram = on;
    emit switchesChanged();
    if (m_complete) rebuild();
}

void LinkPreviewCardsModel::setTiktokSwitch(bool on) {
    if (on == m_switches.tiktok) return;
    m_switches.tiktok = on;
    emit switchesChanged();
    if (m_complete) rebuild();
}

void LinkPreviewCardsModel::parseStored(const QVariantList& objects) {
    m_stored = parseAll<LinkPreview>(objects, "page");
}

// The generation moves at once, not when the queued fetch starts. A result arriving in between is
// already outdated and cannot refill m_fetched with the previous message's pages.
void LinkPreviewCardsModel::restart() {
    nextGeneration();
    m_fetched.clear();
    rebuild();
    scheduleFetch();
}

// Joins restarts within one turn of the event loop: setting id, text and stored previews calls
// this three times, but one timer runs and sees the final values. With the group as its context,
// the timer does not fire after the group is destroyed.
void LinkPreviewCardsModel::scheduleFetch() {
    if (m_fetchScheduled) return;
    m_fetchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fetchScheduled = false;
        runFetch();
    });
}

void LinkPreviewCardsModel::runFetch() {
    const int generation = nextGeneration();
    auto running = runLinkPreviewFetch(m_gate, generation, m_api, m_stored, m_text, m_switches);
    QCoro::connect(std::move(running), this,
                   [this, generation](std::optional<QList<LinkPreview>> result) {
                       // If this run holds 6 and new text makes restart take 7, the result for 6
                       // is dropped here. An empty optional leaves the current cards in place too.
                       if (!result || !m_gate->holds(generation)) return;
                       m_fetched = *result;
                       rebuild();
                   });
}

void LinkPreviewCardsModel::rebuild() {
    QVariantList cards;
    for (const LinkPreview& preview :
         effectiveLinkPreviews(m_stored, m_text, m_fetched, m_switches))
        cards.append(cardOf(preview));
    setCards(std::move(cards));
}

QVariantMap LinkPreviewCardsModel::cardOf(const LinkPreview& preview) {
    const bool instagram = preview.kind == QLatin1String("instagram");
    const bool tiktok = preview.kind == QLatin1String("tiktok");
    const QString site = preview.siteName.value_or(QString()).trimmed();
    const QString siteLabel = site.isEmpty() ? linkPreviewHostLabel(preview.url) : site;
    QString headline = linkPreviewDisplayTitle(preview);
    if (headline.compare(siteLabel, Qt::CaseInsensitive) == 0 ||
        headline.compare(QStringLiteral("www.") + siteLabel, Qt::CaseInsensitive) == 0)
        headline.clear();
    // The author wins over the description; with neither, the subtitle stays empty.
    QString subtitle;
    if (preview.author && !preview.author->isEmpty())
        subtitle = QStringLiteral("@") + preview.author->trimmed();
    else if (preview.description && !preview.description->trimmed().isEmpty())
        subtitle = preview.description->trimmed();
    QVariantMap card;
    card.insert(QStringLiteral("kind"), preview.kind);
    card.insert(QStringLiteral("portrait"), instagram || tiktok);
    card.insert(QStringLiteral("headline"), headline);
    card.insert(QStringLiteral("subtitle"), subtitle);
    card.insert(QStringLiteral("brandLabel"), instagram ? QStringLiteral("Instagram")
                                              : tiktok  ? QStringLiteral("TikTok")
                                                        : siteLabel);
    card.insert(QStringLiteral("brandColor"), colourName(instagram ? 0xFFE1306C
                                                         : tiktok  ? 0xFF010101
                                                                   : 0xFF8E8E93));
    card.insert(QStringLiteral("brandIcon"), instagram ? QStringLiteral("photo_camera")
                                             : tiktok  ? QStringLiteral("music_note")
                                                       : QStringLiteral("link"));
    card.insert(QStringLiteral("imageUrl"),
                linkPreviewDisplayImageUrl(preview).value_or(QString()));
    // Meant for the picture's download; when it is empty, loadOutsideImage adds no Referer header.
    card.insert(QStringLiteral("referer"), instagram ? QString::fromLatin1(kInstagramHome)
                                           : tiktok  ? QString::fromLatin1(kTiktokHome)
                                                     : QString());
    card.insert(QStringLiteral("url"), preview.url);
    return card;
}

// ---- videos ----

YoutubePreviewCardsModel::YoutubePreviewCardsModel(QObject* parent)
    : PreviewCardsModelBase(parent) {}

void YoutubePreviewCardsModel::parseStored(const QVariantList& objects) {
    m_stored = parseAll<YoutubePreview>(objects, "video");
}

void YoutubePreviewCardsModel::restart() {
    nextGeneration();
    m_fetched.clear();
    rebuild();
    scheduleFetch();
}

void YoutubePreviewCardsModel::scheduleFetch() {
    if (m_fetchScheduled) return;
    m_fetchScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_fetchScheduled = false;
        runFetch();
    });
}

void YoutubePreviewCardsModel::runFetch() {
    const int generation = nextGeneration();
    // m_fetched is empty when this runs: restart cleared it, and results of older runs are
    // dropped.
    auto running = runYoutubeFetch(m_gate, generation, m_api, m_text, m_stored, m_fetched);
    QCoro::connect(std::move(running), this,
                   [this, generation](std::optional<QList<YoutubePreview>> result) {
                       if (!result || !m_gate->holds(generation)) return;
                       m_fetched = *result;
                       rebuild();
                   });
}

void YoutubePreviewCardsModel::rebuild() {
    QVariantList cards;
    for (const YoutubePreview& preview : effectiveYoutubePreviews(m_text, m_stored, m_fetched))
        cards.append(cardOf(preview));
    setCards(std::move(cards));
}

QVariantMap YoutubePreviewCardsModel::cardOf(const YoutubePreview& preview) {
    QVariantMap card;
    card.insert(QStringLiteral("videoId"), preview.videoId);
    card.insert(QStringLiteral("title"), preview.title.isEmpty()
                                             ? QString::fromLatin1(kYoutubeFallbackTitle)
                                             : preview.title);
    card.insert(QStringLiteral("thumbnail"), preview.thumbnail.value_or(QString()));
    // QML needs the flag because the text beside it is never empty: a missing count still gives "
    // views", while "12" gives "12 views". Likes work the same way.
    card.insert(QStringLiteral("hasViews"), preview.viewCount.has_value());
    card.insert(QStringLiteral("views"),
                preview.viewCount.value_or(QString()) + QStringLiteral(" views"));
    card.insert(QStringLiteral("hasLikes"), preview.likeCount.has_value());
    card.insert(QStringLiteral("likes"),
                preview.likeCount.value_or(QString()) + QStringLiteral(" likes"));
    // An id that fails the check gives an empty link, so no address is built from it.
    card.insert(QStringLiteral("url"),
                isYoutubeVideoId(preview.videoId) ? youtubeUrl(preview.videoId) : QString());
    return card;
}

// ---- films ----

ImdbPreviewCardsModel::ImdbPreviewCardsModel(QObject* parent) : PreviewCardsModelBase(parent) {}

void ImdbPreviewCardsModel::parseStored(const QVariantList& objects) {
    m_stored = parseAll<ImdbPreview>(objects, "film");
}

void ImdbPreviewCardsModel::restart() {
    nextGeneration();
    m_fetched.clear();
    // A previous fetch may have left loading on, and its outdated callback returns before clearing
    // it. runFetch can also return early, so the flag has to be reset here.
    setLoading(false);
    rebuild();
    runFetch();
}

void ImdbPreviewCardsModel::runFetch() {
    // Any stored film rules out a fetch, matching rebuild, which shows either the stored list or
    // the fetched one and does not merge them.
    if (!m_stored.isEmpty()) return;
    const QStringList ids = extractImdbIds(m_text);
    if (ids.isEmpty()) return;
    const int generation = nextGeneration();
    setLoading(true);
    rebuild();
    auto running = runImdbFetch(m_gate, generation, m_api, ids);
    QCoro::connect(std::move(running), this,
                   [this, generation](std::optional<QList<ImdbPreview>> result) {
                       if (!result || !m_gate->holds(generation)) return;
                       m_fetched = *result;
                       // The flag is set directly so that it is already off when rebuild announces
                       // new cards. If the cards did not change, setCards stays silent, and the
                       // emit after it is what tells QML that loading ended.
                       m_loading = false;
                       rebuild();
                       emit cardsChanged();
                   });
}

void ImdbPreviewCardsModel::rebuild() {
    const QList<ImdbPreview>& shown = m_stored.isEmpty() ? m_fetched : m_stored;
    QVariantList cards;
    for (const ImdbPreview& preview : shown) cards.append(cardOf(preview));
    setCards(std::move(cards));
}

// Empty parts leave no stray separator: "1999", "", "136 min" and "USA" give "1999 · 136 min ·
// USA".
QString ImdbPreviewCardsModel::metaLine(const ImdbPreview& preview) {
    QStringList parts;
    for (const QString& part : {preview.year, preview.released, preview.runtime, preview.country})
        if (!part.isEmpty()) parts.append(part);
    return parts.join(QStringLiteral(" \u00b7 "));
}

// The plot gets room that missing lines free up: nothing missing gives 3, one missing gives 4, and
// all three missing gives 6, cut to 4.
int ImdbPreviewCardsModel::plotMaxLines(const ImdbPreview& preview) {
    int lines = 3;
    if (metaLine(preview).isEmpty()) ++lines;
    if (preview.genre.isEmpty()) ++lines;
    if (preview.actors.isEmpty()) ++lines;
    return std::clamp(lines, 1, 4);
}

QVariantMap ImdbPreviewCardsModel::cardOf(const ImdbPreview& preview) {
    QVariantMap card;
    card.insert(QStringLiteral("imdbId"), preview.imdbId);
    card.insert(QStringLiteral("title"), preview.title);
    card.insert(QStringLiteral("rating"), preview.imdbRating.value_or(QString()));
    card.insert(QStringLiteral("metaLine"), metaLine(preview));
    card.insert(QStringLiteral("genre"), preview.genre);
    card.insert(QStringLiteral("actors"), preview.actors);
    card.insert(QStringLiteral("plot"), preview.plot);
    card.insert(QStringLiteral("plotLines"), plotMaxLines(preview));
    card.insert(QStringLiteral("poster"), preview.poster.value_or(QString()));
    // The id is lowercased for the check and the link, while the card's imdbId keeps the case it
    // came with.
    card.insert(QStringLiteral("url"), isImdbTitleId(preview.imdbId.toLower())
                                           ? imdbUrl(preview.imdbId.toLower())
                                           : QString());
    return card;
}

// ---- outside images ----

OutsideImageLoader::OutsideImageLoader(QObject* parent) : QObject(parent) {}

void OutsideImageLoader::setUrl(const QString& url) {
    if (url == m_url) return;
    m_url = url;
    emit urlChanged();
    start();
}

void OutsideImageLoader::setReferer(const QString& referer) {
    if (referer == m_referer) return;
    m_referer = referer;
    emit urlChanged();
    start();
}

void OutsideImageLoader::start() {
    // Url and referer arrive one after the other: load once both are in.
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        // Counted even for an empty url, so clearing the url also outdates a running download. If
        // A loads as request 1 and B then becomes request 2, A's late path is dropped.
        const int request = ++m_request;
        // Cleared before the signal, so the old picture is not shown under the new url while it
        // loads.
        m_source = QUrl();
        m_status = m_url.isEmpty() ? Status::Idle : Status::Loading;
        emit statusChanged();
        if (m_url.isEmpty()) return;
        QCoro::connect(loadOutsideImage(m_url, m_referer), this,
                       [this, request](std::optional<QString> path) {
                           if (request != m_request) return;
                           m_source = path ? QUrl::fromLocalFile(*path) : QUrl();
                           m_status = path ? Status::Ready : Status::Failed;
                           emit statusChanged();
                       });
    });
}
