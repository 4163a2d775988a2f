/*
 * Gives the picker views their column count, animation frames, still verdicts, list rows and drawn
 * frames. EmojiAssets answers from the asset path alone and keeps no state. EmojiStillResolver
 * turns two paths into one verdict, at once from the cache or later through a coroutine.
 * PickerRowsModel holds the rows that the panel models hand over, and EmojiLottieItem asks for a
 * repaint when its frame or animation changes.
 */
#include "widgets/emoji/emoji_view_items.h"

#include "core/base/async.h"
#include "core/emoji/emoji_catalog.h"
#include "core/emoji/emoji_lottie.h"
#include "core/emoji/emoji_lottie_scene.h"
#include "core/emoji/emoji_stills.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <functional>

int emojiGridColumnCount(double availableWidth) {
    // n columns take 44n + 2(n - 1) = 46n - 2 px, hence the added 2. A width of 320 gives 322 / 46
    // = 7 columns and 319 gives 6; below 228 the count stays at 5 and the grid is wider than its
    // space.
    const int columns = int(std::floor((availableWidth + 2) / 46));
    return std::clamp(columns, 5, 8);
}

EmojiAssets::EmojiAssets(QObject* parent) : QObject(parent) {}

QUrl EmojiAssets::url(const QString& assetPath) const {
    if (assetPath.isEmpty()) return {};
    return EmojiCatalog::assetUrl(assetPath);
}

QString EmojiAssets::assetFor(const QString& packId, const QString& id) const {
    if (id.isEmpty()) return {};
    if (packId.isEmpty()) return EmojiCatalog::assetForId(id);
    // The catalog's own entry comes first; the path worked out from the two ids is the answer when
    // no entry is found.
    if (auto entry = EmojiCatalog::entryFor(packId, id)) return entry->assetPath();
    return EmojiCatalog::assetFor(packId, id);
}

int EmojiAssets::firstFrame(const QString& assetPath) const {
    const auto c = EmojiLottieComposition::forAsset(assetPath);
    return c ? qRound(c->startFrame) : -1;
}

int EmojiAssets::lastFrame(const QString& assetPath) const {
    const auto c = EmojiLottieComposition::forAsset(assetPath);
    // This is the end of the composition, one past the last frame that restFrame() allows: start 0
    // and length 60 give 60 here and at most 59 there.
    return c ? qRound(c->startFrame + c->lengthFrames) : -1;
}

int EmojiAssets::restFrame(const QString& assetPath) const {
    const auto c = EmojiLottieComposition::forAsset(assetPath);
    if (!c) return -1;
    // Progress 1.0 is the end of the last frame; the player's last frame is
    // one before "op".
    const double frame = c->startFrame + emojiLottieRestProgress(*c) * c->lengthFrames;
    return std::min(qRound(frame), qRound(c->startFrame + c->lengthFrames) - 1);
}

double EmojiAssets::durationMs(const QString& assetPath) const {
    const auto c = EmojiLottieComposition::forAsset(assetPath);
    return c ? c->durationMs() : 0;
}

double EmojiAssets::designSize(const QString& assetPath) const {
    const auto c = EmojiLottieComposition::forAsset(assetPath);
    return c ? std::max(c->width, c->height) : 0;
}

EmojiStillResolver::EmojiStillResolver(QObject* parent) : QObject(parent) {}

void EmojiStillResolver::setAnimation(const QString& path) {
    if (path == m_animation) return;
    m_animation = path;
    emit pathsChanged();
    resolve();
}

void EmojiStillResolver::setStill(const QString& path) {
    if (path == m_still) return;
    m_still = path;
    emit pathsChanged();
    resolve();
}

// Verdicts from resolve() and from the coroutine both end here. An unusable still has an empty
// URL, and a verdict equal to the current one emits nothing, so bindings are not run again for no
// change.
void EmojiStillResolver::settle(bool usable, const QString& stillPath) {
    const QUrl url = usable ? EmojiCatalog::assetUrl(stillPath) : QUrl();
    if (m_resolved && m_usable == usable && m_stillUrl == url) return;
    m_resolved = true;
    m_usable = usable;
    m_stillUrl = url;
    emit verdictChanged();
}

namespace {
// The parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle after co_await. `done` holds a bare pointer to the resolver, so the
// shared flag, cleared by the destructor, has to be read before it is called.
QCoro::Task<void> resolveStill(QString path, std::shared_ptr<bool> alive,
                               std::function<void(bool)> done) {
    auto resolving = EmojiStillCache::resolve(path);
    const std::optional<QByteArray> bytes = co_await std::move(resolving);
    // A view gone meanwhile does nothing more: the cache still has the verdict.
    if (*alive) done(bytes.has_value());
}
}  // namespace

void EmojiStillResolver::resolve() {
    // Counted up before the early returns, so a path that settles at once also makes a verdict
    // still under way stale.
    const int generation = ++m_generation;
    QString stillPath = m_still;
    if (stillPath.isEmpty() && !m_animation.isEmpty())
        stillPath = EmojiCatalog::stillAssetFromLottieAsset(m_animation).value_or(QString());
    if (stillPath.isEmpty()) {
        settle(false, {});
        return;
    }
    // Two optionals are nested here: the outer one says whether the path was judged, the inner one
    // whether it has usable bytes. A known bad still therefore settles as unusable without being
    // read again.
    if (const auto verdict = EmojiStillCache::cached(stillPath)) {
        settle(verdict->has_value(), stillPath);
        return;
    }
    // Until the verdict, the view draws the animation's rest frame.
    if (m_resolved) {
        m_resolved = false;
        m_usable = false;
        m_stillUrl = QUrl();
        emit verdictChanged();
    }
    fireAndForget(resolveStill(stillPath, m_alive,
                               [this, stillPath, generation](bool usable) {
                                   // Paths changed meanwhile: that verdict is not ours.
                                   if (generation == m_generation) settle(usable, stillPath);
                               }),
                  QStringLiteral("emoji still"));
}

PickerRowsModel::PickerRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void PickerRowsModel::setRows(QList<Row> rows) {
    // Equal rows skip the reset, which would make views drop their delegates. This lets the panel
    // models rebuild on each change without checking first what differs.
    if (rows == m_rows) return;
    // Compared before the move below, which replaces the old list.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

void PickerRowsModel::appendGrid(QList<Row>& rows, const QVariantList& cells, int columns) {
    // A step of 0 would never end the loop, so at least one column is used. Ten cells in 4 columns
    // become rows of 4, 4 and 2; no cells add no row.
    columns = std::max(columns, 1);
    for (qsizetype i = 0; i < cells.size(); i += columns)
        rows.append({Kind::Cells, {}, cells.mid(i, columns)});
}

int PickerRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PickerRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
        case KindRole:
            return int(row.kind);
        case TextRole:
            return row.text;
        case CellsRole:
            return row.cells;
        default:
            return {};
    }
}

QHash<int, QByteArray> PickerRowsModel::roleNames() const {
    return {{KindRole, "kind"}, {TextRole, "text"}, {CellsRole, "cells"}};
}

EmojiLottieItem::EmojiLottieItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void EmojiLottieItem::setAnimation(const QString& path) {
    if (path == m_animation) return;
    m_animation = path;
    // The scene is fetched before the signal, because loaded() is announced by animationChanged
    // too. m_frame is kept, so a new animation starts at the old frame number until the view moves
    // it.
    m_scene = path.isEmpty() ? nullptr : EmojiLottieScene::forAsset(path);
    emit animationChanged();
    update();
}

void EmojiLottieItem::setFrame(double frame) {
    if (qFuzzyCompare(frame + 1, m_frame + 1)) return;
    m_frame = frame;
    emit frameChanged();
    update();
}

void EmojiLottieItem::paint(QPainter* painter) {
    // Without a scene nothing is drawn, and the paint is neither counted nor announced.
    if (!m_scene) return;
    ++m_paints;
    m_scene->paint(*painter, m_frame, boundingRect());
    emit painted();
}
