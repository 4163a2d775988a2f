// Opening a tapped link, apart from the pure link functions so that those
// build without the shell (the fuzz target compiles them on their own).
#include "core/message_text/link_text.h"

#include "core/shell/layout_insets.h"

namespace {

TextLinkOpener& linkOpenerSlot() {
    static TextLinkOpener opener;
    return opener;
}

}  // namespace

void setTextLinkOpener(TextLinkOpener opener) {
    linkOpenerSlot() = std::move(opener);
}

QCoro::Task<void> openTextLink(QString url) {
    const QString trimmed = trimTrailingUrlPunctuation(url.trimmed());
    const QUrl uri(trimmed, QUrl::TolerantMode);
    if (trimmed.isEmpty() || !uri.isValid() || uri.scheme().isEmpty()) co_return;
    const TextLinkOpener opener = linkOpenerSlot();
    if (opener) {
        auto opening = opener(uri);
        co_await std::move(opening);
    } else {
        auto opening = launchExternalUrl(uri);
        co_await std::move(opening);
    }
}
