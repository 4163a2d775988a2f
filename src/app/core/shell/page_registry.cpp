/*
 * Keeps one process-wide table from page kind to page spec, plus an optional fallback.
 * Registration objects fill it during static initialisation; later find resolves a kind, and
 * createModel uses that result to build the page's model and hand it to a parent.
 */
#include "core/shell/page_registry.h"

#include <QHash>
#include <QLoggingCategory>
#include <QQmlEngine>

#include <exception>
#include <optional>

Q_LOGGING_CATEGORY(lcPages, "quillo.pages")

namespace {

struct Registry {
    QHash<QString, PageSpec> pages;
    std::optional<PageSpec> fallback;
};

Registry& registry() {
    // Built on first use, so registrations in other source files can run before this file's own
    // globals are initialised.
    static Registry r;
    return r;
}

}  // namespace

void PageRegistry::add(PageSpec spec) {
    // Copied first because the spec is moved into the table below, which may leave its own string
    // empty.
    const QString kind = spec.kind;
    if (registry().pages.contains(kind))
        qCWarning(lcPages) << "page registered twice, the later one wins:" << kind;
    registry().pages.insert(kind, std::move(spec));
}

void PageRegistry::setFallback(PageSpec spec) {
    registry().fallback = std::move(spec);
}

const PageSpec* PageRegistry::find(const QString& kind) {
    auto& r = registry();
    auto it = r.pages.constFind(kind);
    // The pointer leads into the table itself, so do not keep it across a later add or remove.
    if (it != r.pages.constEnd()) return &it.value();
    return r.fallback ? &*r.fallback : nullptr;
}

bool PageRegistry::isRegistered(const QString& kind) {
    return registry().pages.contains(kind);
}

QObject* PageRegistry::createModel(ProviderContainer& container, const AppPage& page,
                                   QObject* parent) {
    const PageSpec* spec = find(page.kind);
    if (!spec || !spec->createModel) return nullptr;
    QObject* model = nullptr;
    try {
        model = spec->createModel(container, page);
    } catch (const std::exception& e) {
        qCWarning(lcPages) << "making the model of" << page.kind << "failed:" << e.what();
        return nullptr;
    } catch (...) {
        qCWarning(lcPages) << "making the model of" << page.kind << "failed";
        return nullptr;
    }
    if (!model) return nullptr;
    model->setParent(parent);
    // QML only borrows it: the page's owner decides when it goes.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

void PageRegistry::remove(const QString& kind) {
    registry().pages.remove(kind);
}
