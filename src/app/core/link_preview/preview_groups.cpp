/*
 * Decides which previews belong to a message, merges what is already known about them, and fetches
 * what is lacking. The group functions build the ordered list of targets or ids; the effective
 * functions start each entry from a fallback and let richer stored or fetched previews replace it.
 * The run coroutines go through the same kind of list one entry at a time, asking the server first
 * and other sources when the answer is too thin. Each run carries a gate and a generation number,
 * and after a wait it goes no further once the gate no longer holds that generation.
 */
#include "core/link_preview/preview_groups.h"

#include "core/link_preview/link_preview_quality.h"
#include "core/link_preview/link_preview_text.h"
#include "core/link_preview/on_device_fetch.h"
#include "core/link_preview/video_link_patterns.h"
#include "core/link_preview/video_previews.h"
#include "core/net/api_client.h"

#include <QHash>
#include <QSet>

namespace {

// The switches are passed by position, in the order instagram, master, tiktok; keep that order
// when editing.
bool visible(LinkPreviewKind kind, LinkPreviewSwitches s) {
    return linkPreviewKindVisible(kind, s.instagram, s.master, s.tiktok);
}

// Compares the URL text exactly, so two spellings of one address count as different. The first
// match wins.
std::optional<LinkPreview> storedFor(const QList<LinkPreview>& stored, const QString& url) {
    for (const LinkPreview& preview : stored)
        if (preview.url == url) return preview;
    return std::nullopt;
}

// Parameters are taken by value because the coroutine outlives the call expression: its own copies
// stay valid across each co_await. The QPointer turns null if the client is destroyed meanwhile,
// which is why data() is read at the moment of the call.
QCoro::Task<LinkPreview> resolveLinkPreview(std::shared_ptr<FetchGate> gate, int generation,
                                            QPointer<ApiClient> api, QList<LinkPreview> stored,
                                            LinkPreviewTarget target,
                                            QList<LinkPreview> resolvedSoFar) {
    const LinkPreview fallback = fallbackLinkPreview(target);
    std::optional<LinkPreview> candidate = storedFor(stored, target.url);
    auto asking = lookupLinkPreview(api.data(), target.url, linkPreviewKindName(target.kind));
    const std::optional<LinkPreview> server = co_await std::move(asking);
    // The early returns hand back the best value known so far; runLinkPreviewFetch checks the gate
    // again and discards it.
    if (!gate->holds(generation)) co_return candidate.value_or(fallback);
    candidate = pickRicherLinkPreview(candidate, server);

    const LinkPreview current = candidate.value_or(fallback);
    // The device downloads the page itself only if stored and server data together are still
    // insufficient. The fallback is judged too, when neither of them gave anything.
    if (linkPreviewNeedsClientFetch(current)) {
        auto fetching = fetchLinkPreviewOnDevice(target);
        const std::optional<LinkPreview> fetched = co_await std::move(fetching);
        if (!gate->holds(generation)) co_return current;
        if (fetched) candidate = pickRicherLinkPreview(current, fetched);
    }
    for (const LinkPreview& earlier : resolvedSoFar) {
        if (earlier.url != target.url) continue;
        // An earlier result for the same URL has to be strictly richer to replace the candidate;
        // on a tie the newer one stays.
        if (!candidate || previewRichness(earlier) > previewRichness(*candidate))
            candidate = earlier;
    }
    co_return candidate.value_or(fallback);
}

QCoro::Task<YoutubePreview> resolveYoutubePreview(std::shared_ptr<FetchGate> gate, int generation,
                                                  QPointer<ApiClient> api,
                                                  QList<YoutubePreview> stored, QString id) {
    const YoutubePreview fallback = fallbackYoutubePreview(id);
    auto asking = lookupYoutubePreview(api.data(), id);
    const std::optional<YoutubePreview> server = co_await std::move(asking);
    if (!gate->holds(generation)) co_return fallback;
    std::optional<YoutubePreview> storedOne;
    for (const YoutubePreview& preview : stored)
        if (preview.videoId == id) {
            storedOne = preview;
            break;
        }
    std::optional<YoutubePreview> candidate = pickRicherYoutubePreview(server, storedOne);
    // The oEmbed request is made when there is no preview at all or the best one lacks counts; a
    // preview with counts ends the work here.
    if (!candidate || !youtubeHasCounts(*candidate)) {
        auto oembedAsking = fetchYoutubeOembed(id);
        const std::optional<YoutubePreview> oembed = co_await std::move(oembedAsking);
        if (!gate->holds(generation)) co_return candidate.value_or(fallback);
        candidate = pickRicherYoutubePreview(candidate, oembed);
    }
    co_return candidate.value_or(fallback);
}

}  // namespace

QList<LinkPreviewTarget> linkPreviewGroupTargets(const QList<LinkPreview>& stored,
                                                 const QString& text,
                                                 const QList<LinkPreview>& fetched,
                                                 LinkPreviewSwitches switches) {
    // The order of offering sets the display order and the priority: stored previews, then links
    // in the text, then fetched ones.
    QList<LinkPreviewTarget> offered;
    for (const LinkPreview& preview : stored)
        offered.append({preview.url, linkPreviewKindOfStored(preview.kind)});
    offered.append(extractLinkPreviewTargets(text));
    for (const LinkPreview& preview : fetched)
        offered.append({preview.url, linkPreviewKindOfStored(preview.kind)});
    QSet<QString> seen;
    QList<LinkPreviewTarget> targets;
    for (const LinkPreviewTarget& target : offered) {
        if (seen.contains(target.url)) continue;
        // Marked as seen before the visibility test, so the first offer of a URL settles its kind.
        // If that kind is switched off, a later offer of the same URL under another kind is not
        // considered.
        seen.insert(target.url);
        if (visible(target.kind, switches)) targets.append(target);
        // Hidden targets do not use up a place: with five distinct URLs of which the first is
        // hidden, the second, third and fourth are returned.
        if (targets.size() == 3) break;
    }
    return targets;
}

QList<LinkPreview> effectiveLinkPreviews(const QList<LinkPreview>& stored, const QString& text,
                                         const QList<LinkPreview>& fetched,
                                         LinkPreviewSwitches switches) {
    const QList<LinkPreviewTarget> targets =
        linkPreviewGroupTargets(stored, text, fetched, switches);
    if (targets.isEmpty()) return {};
    QHash<QString, LinkPreview> byUrl;
    // Each target gets a fallback first, so the final loop finds an entry for every one of them.
    for (const LinkPreviewTarget& target : targets)
        byUrl.insert(target.url, fallbackLinkPreview(target));
    const auto offer = [&byUrl](const LinkPreview& preview) {
        const auto it = byUrl.constFind(preview.url);
        // Ties keep the entry already there. Stored previews are offered before fetched ones, so
        // at equal richness the stored one stays. A URL outside the targets may get an entry too,
        // but the final loop does not read it.
        if (it != byUrl.constEnd() && previewRichness(*it) >= previewRichness(preview)) return;
        byUrl.insert(preview.url, preview);
    };
    for (const LinkPreview& preview : stored) {
        if (preview.url.isEmpty() || !visible(linkPreviewKindOfStored(preview.kind), switches))
            continue;
        offer(preview);
    }
    for (const LinkPreview& preview : fetched)
        if (!preview.url.isEmpty()) offer(preview);
    QList<LinkPreview> out;
    for (const LinkPreviewTarget& target : targets) out.append(byUrl.value(target.url));
    return out;
}

// Returns none both when there is nothing to fetch and when the gate stopped holding; otherwise
// the list has one preview per target, in target order.
QCoro::Task<std::optional<QList<LinkPreview>>> runLinkPreviewFetch(
    std::shared_ptr<FetchGate> gate, int generation, QPointer<ApiClient> api,
    QList<LinkPreview> stored, QString text, LinkPreviewSwitches switches) {
    const QList<LinkPreviewTarget> targets = linkPreviewGroupTargets(stored, text, {}, switches);
    if (targets.isEmpty()) co_return std::nullopt;
    // visibleStoredLinkPreviews works on a Message, so the stored list is wrapped in a temporary
    // one.
    Message holder;
    holder.linkPreviews = stored;
    const QList<LinkPreview> visibleStored =
        visibleStoredLinkPreviews(holder, switches.instagram, switches.master, switches.tiktok);
    // The emptiness test is needed because none_of is true for an empty list, which would skip the
    // fetch for messages that have no stored preview yet.
    if (!visibleStored.isEmpty() &&
        std::none_of(visibleStored.cbegin(), visibleStored.cend(), linkPreviewNeedsClientFetch))
        co_return std::nullopt;
    QList<LinkPreview> run;
    // Targets are resolved one after another, and each call receives a copy of the results so far
    // to compare with.
    for (const LinkPreviewTarget& target : targets) {
        if (!gate->holds(generation)) co_return std::nullopt;
        auto resolving = resolveLinkPreview(gate, generation, api, stored, target, run);
        LinkPreview resolved = co_await std::move(resolving);
        if (!gate->holds(generation)) co_return std::nullopt;
        run.append(std::move(resolved));
    }
    co_return run;
}

// Here the ids in the text come first, and there is no limit on their number. Empty, repeated and
// malformed ids are dropped.
QStringList youtubeGroupIds(const QString& text, const QList<YoutubePreview>& stored,
                            const QList<YoutubePreview>& fetched) {
    QStringList ids;
    QSet<QString> seen;
    const auto add = [&](const QString& id) {
        if (id.isEmpty() || seen.contains(id) || !isYoutubeVideoId(id)) return;
        seen.insert(id);
        ids.append(id);
    };
    for (const QString& id : extractYoutubeIds(text)) add(id);
    for (const YoutubePreview& preview : stored) add(preview.videoId);
    for (const YoutubePreview& preview : fetched) add(preview.videoId);
    return ids;
}

QList<YoutubePreview> effectiveYoutubePreviews(const QString& text,
                                               const QList<YoutubePreview>& stored,
                                               const QList<YoutubePreview>& fetched) {
    const QStringList ids = youtubeGroupIds(text, stored, fetched);
    QHash<QString, YoutubePreview> byId;
    for (const QString& id : ids) byId.insert(id, fallbackYoutubePreview(id));
    const auto offer = [&byId](const YoutubePreview& preview) {
        const auto it = byId.constFind(preview.videoId);
        // The ids already include every valid stored and fetched id, so what is turned away here
        // are previews whose id is empty or malformed.
        if (it == byId.constEnd()) return;
        if (youtubeRichness(*it) >= youtubeRichness(preview)) return;
        byId.insert(preview.videoId, preview);
    };
    for (const YoutubePreview& preview : stored) offer(preview);
    for (const YoutubePreview& preview : fetched) offer(preview);
    QList<YoutubePreview> out;
    for (const QString& id : ids) out.append(byId.value(id));
    return out;
}

QCoro::Task<std::optional<QList<YoutubePreview>>> runYoutubeFetch(
    std::shared_ptr<FetchGate> gate, int generation, QPointer<ApiClient> api, QString text,
    QList<YoutubePreview> stored, QList<YoutubePreview> fetched) {
    const QStringList ids = youtubeGroupIds(text, stored, fetched);
    if (ids.isEmpty()) co_return std::nullopt;
    // all_of is true for an empty list, so emptiness is excluded first; otherwise a message
    // without previews would count as complete.
    const auto allCounted = [](const QList<YoutubePreview>& list) {
        return !list.isEmpty() && std::all_of(list.cbegin(), list.cend(), youtubeHasCounts);
    };
    // One complete list is enough to skip the run, whichever of the two it is.
    if (allCounted(fetched) || allCounted(stored)) co_return std::nullopt;
    QList<YoutubePreview> run;
    for (const QString& id : ids) {
        if (!gate->holds(generation)) co_return std::nullopt;
        auto resolving = resolveYoutubePreview(gate, generation, api, stored, id);
        YoutubePreview resolved = co_await std::move(resolving);
        run.append(std::move(resolved));
    }
    // The check at the top of the loop covers the waits between ids; this one covers the wait for
    // the last id.
    if (!gate->holds(generation)) co_return std::nullopt;
    co_return run;
}

// None means here that the gate stopped holding. An empty id list gives an empty result instead,
// unlike the other two runs.
QCoro::Task<std::optional<QList<ImdbPreview>>> runImdbFetch(std::shared_ptr<FetchGate> gate,
                                                            int generation, QPointer<ApiClient> api,
                                                            QStringList ids) {
    QList<ImdbPreview> found;
    for (const QString& id : ids) {
        if (!gate->holds(generation)) co_return std::nullopt;
        auto asking = lookupImdbPreview(api.data(), id);
        const std::optional<ImdbPreview> preview = co_await std::move(asking);
        if (!gate->holds(generation)) co_return std::nullopt;
        // Ids without an answer are left out, so the result can be shorter than ids and must not
        // be matched to it by position.
        if (preview) found.append(*preview);
    }
    co_return found;
}
