/*
 * Parses a card's address strictly, lets through only http and https with a host, and hands it to
 * a replaceable opener kept in one process-wide slot.
 */
#include "core/link_preview/preview_link_open.h"

#include "core/shell/layout_insets.h"

namespace {

PreviewLinkOpener& openerSlot() {
    static PreviewLinkOpener opener;
    return opener;
}

}  // namespace

void setPreviewLinkOpener(PreviewLinkOpener opener) {
    openerSlot() = std::move(opener);
}

bool isOpenablePreviewLink(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QCoro::Task<bool> openPreviewLink(QString url) {
    if (!isOpenablePreviewLink(url)) co_return false;
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    // Copied out of the slot, so replacing the opener during the await cannot destroy the function
    // whose coroutine is still running.
    const PreviewLinkOpener opener = openerSlot();
    try {
        if (opener) {
            auto opening = opener(parsed);
            co_await std::move(opening);
        } else {
            auto opening = launchExternalUrl(parsed);
            co_await std::move(opening);
        }
    } catch (const std::exception&) {
    }
    // Reached after an exception or the opener's own false too: true means handed on, not opened.
    co_return true;
}
