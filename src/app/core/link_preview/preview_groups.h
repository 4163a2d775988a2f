#pragma once
// The logic of the three preview groups under a message: which targets or
// ids a group shows, the previews it shows for them, and the fetch runs that
// fill in what the message's stored previews leave poor. A run checks its
// FetchGate after every request: a group that started a newer run, or went
// away, makes the older run stop and publish nothing. Results live in the
// group only.

#include "core/link_preview/link_preview_targets.h"
#include "models/previews.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

#include "core/net/api_client.h"

// Shared by a group and its running fetch.
struct FetchGate {
    int generation = 0;
    bool alive = true;
    bool holds(int taken) const { return alive && generation == taken; }
};

struct LinkPreviewSwitches {
    bool master = true;
    bool instagram = true;
    bool tiktok = true;
};

// Stored previews first, then the text's links, then fetched previews; each
// URL once; only kinds visible under the switches; at most three.
QList<LinkPreviewTarget> linkPreviewGroupTargets(const QList<LinkPreview>& stored,
                                                 const QString& text,
                                                 const QList<LinkPreview>& fetched,
                                                 LinkPreviewSwitches switches);
// The richest known preview of each target, its fallback at worst.
QList<LinkPreview> effectiveLinkPreviews(const QList<LinkPreview>& stored, const QString& text,
                                         const QList<LinkPreview>& fetched,
                                         LinkPreviewSwitches switches);
// One run: none when there was nothing to fetch or the run was overtaken.
QCoro::Task<std::optional<QList<LinkPreview>>> runLinkPreviewFetch(
    std::shared_ptr<FetchGate> gate, int generation, QPointer<ApiClient> api,
    QList<LinkPreview> stored, QString text, LinkPreviewSwitches switches);

// Ids of the text, then of stored, then of fetched previews, each once;
// ids not in the video pattern's form are never used.
QStringList youtubeGroupIds(const QString& text, const QList<YoutubePreview>& stored,
                            const QList<YoutubePreview>& fetched);
QList<YoutubePreview> effectiveYoutubePreviews(const QString& text,
                                               const QList<YoutubePreview>& stored,
                                               const QList<YoutubePreview>& fetched);
QCoro::Task<std::optional<QList<YoutubePreview>>> runYoutubeFetch(
    std::shared_ptr<FetchGate> gate, int generation, QPointer<ApiClient> api, QString text,
    QList<YoutubePreview> stored, QList<YoutubePreview> fetched);

// The titles of the ids, failed ones left out; none when overtaken.
QCoro::Task<std::optional<QList<ImdbPreview>>> runImdbFetch(std::shared_ptr<FetchGate> gate,
                                                            int generation, QPointer<ApiClient> api,
                                                            QStringList ids);
