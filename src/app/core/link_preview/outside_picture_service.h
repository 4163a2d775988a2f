#pragma once
// How preview pictures of other sites are downloaded into their cache: each
// hop is checked as a page fetch is (http or https, public addresses only)
// and the connection goes to the very address that was checked, so a second
// lookup can never lead to the household's own network. The cache still
// keys the file by the address the card named.

#include "core/media/media_file_service.h"

class OutsidePictureFileService : public HttpMediaFileService {
public:
    static constexpr int kMaxRedirects = 5;
    // What the network takes in ahead of the cache's reading: past the
    // cache's limit the connection goes before the site sent much more.
    static constexpr qint64 kReadAhead = 256 * 1024;

    // Throws MediaDownloadError for a refused or unreachable address and for
    // too many redirects; any other answer is handed back with its status.
    QCoro::Task<MediaReply> get(QString url, MediaHeaders headers) override;
};
