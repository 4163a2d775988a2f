#pragma once
// Opening a preview card's link outside the client: only http and https
// addresses are handed on; anything else a preview names opens nothing.

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

// True when the link was handed to the opener.
QCoro::Task<bool> openPreviewLink(QString url);
bool isOpenablePreviewLink(const QString& url);

// Who opens card links: launchExternalUrl unless replaced (tests). An empty
// function restores the default.
using PreviewLinkOpener = std::function<QCoro::Task<bool>(QUrl)>;
void setPreviewLinkOpener(PreviewLinkOpener opener);
