/*
 * Holds local paths in two in-memory maps, by URL and by message id. linkMessage copies from the
 * first to the second, so registerFile must come before it.
 */
#include "core/media/sent_media_local.h"

#include <QFileInfo>

SentMediaLocalRegistry& SentMediaLocalRegistry::instance() {
    static SentMediaLocalRegistry registry;
    return registry;
}

void SentMediaLocalRegistry::registerFile(const QString& url, const QString& localPath) {
    if (url.isEmpty() || localPath.isEmpty()) return;
    m_byUrl.insert(url, localPath);
}

void SentMediaLocalRegistry::linkMessage(const QString& messageId, const QString& url) {
    if (messageId.isEmpty() || url.isEmpty()) return;
    const auto it = m_byUrl.constFind(url);
    // Stores the path itself, so registering the URL again later does not change this message's
    // file.
    if (it != m_byUrl.cend()) m_byMessage.insert(messageId, *it);
}

std::optional<QString> SentMediaLocalRegistry::lookup(
    const QString& url, const std::optional<QString>& messageId) const {
    if (messageId) {
        const auto it = m_byMessage.constFind(*messageId);
        // A linked file that is gone from disk falls through to the URL's entry.
        if (it != m_byMessage.cend() && QFileInfo::exists(*it)) return *it;
    }
    const auto it = m_byUrl.constFind(url);
    if (it != m_byUrl.cend() && QFileInfo::exists(*it)) return *it;
    return std::nullopt;
}

void SentMediaLocalRegistry::clear() {
    m_byUrl.clear();
    m_byMessage.clear();
}
