#pragma once
// Reads a journal attachment's picture: what Qt's image plugins read (JPEG,
// PNG, WebP, GIF) through them, HEIC photos through libheif. Both scale down
// to a width on the way, so a 50-megapixel photo never sits in memory whole
// for a tile. Safe to call from any thread.

#include <QImage>
#include <QString>

// Whether the file starts like an HEIF/HEIC container ("ftyp" with a HEIF brand).
bool looksLikeHeif(const QString& path);
// The picture scaled to `width` (0 keeps its size); a null image when the
// file cannot be read.
QImage readJournalImage(const QString& path, int width = 0);
// The first page of a PDF rendered to `size`; a null image when the file is
// not a PDF that renders.
QImage renderJournalPdfFirstPage(const QString& path, QSize size);
