#pragma once
// Files handed to other applications (the share sheet, "Open with another
// app", the default app of a file type) are copies in the client's own
// temporary folder named as the user named the attachment. The journal keeps
// its attachments under bare ids without an extension: handed over as they
// are, no application could be chosen by type and shared files would arrive
// nameless.

#include "models/journal_models.h"

#include <QString>
#include <QStringList>

// The attachment's name made safe as one file name: no folder separators or
// characters file names forbid, no "." or ".." of its own, and an extension
// from its MIME type when it has none. "attachment" when nothing is left.
QString journalShareFileName(const QString& fileName, const QString& mimeType);

// A copy of the attachment's local file in a folder of its own under the
// client's temporary folder (replaced when it exists). Throws
// std::runtime_error when the source is missing or the copy fails.
QString makeJournalShareCopy(const JournalAttachment& attachment);
QString makeJournalShareCopy(const QString& localPath, const QString& fileName,
                             const QString& mimeType);
