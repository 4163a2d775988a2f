#pragma once
// Opening a ticket's attachment full screen: pictures in the media gallery
// (all the ticket's pictures, to swipe through), PDFs in the app's PDF page,
// anything else in the system's default application. The system always gets
// a copy named as the attachment (journalShareCopies), so it can pick the
// application by type.

#include "core/base/providers.h"
#include "models/gallery_media_item.h"
#include "models/journal_models.h"

#include <QCoro/QCoroTask>

bool journalAttachmentIsImage(const JournalAttachment& attachment);
bool journalAttachmentIsPdf(const JournalAttachment& attachment);

// What a tap on `tapped` does.
struct JournalAttachmentOpenPlan {
    enum class Kind { nothing, gallery, pdf, system };
    Kind kind = Kind::nothing;
    GalleryMediaItems gallery;  // for gallery
    int index = 0;              // for gallery
    QString path;               // for pdf and system
    QString fileName;           // for pdf and system
    QString mimeType;           // for system
};
JournalAttachmentOpenPlan planJournalAttachmentOpen(const QList<JournalAttachment>& attachments,
                                                    const JournalAttachment& tapped);

// Carries the plan out; completes once the gallery or PDF page was pushed or
// the file handed to the system. A HEIC picture goes to the gallery as a PNG
// copy, since the gallery reads through Qt's image plugins.
QCoro::Task<void> openJournalAttachmentViewer(ProviderContainer* container,
                                              QList<JournalAttachment> attachments,
                                              JournalAttachment tapped);
