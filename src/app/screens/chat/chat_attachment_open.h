#pragma once
// What a tap on a file or location bubble opens: the document (the PDF
// viewer, or the system's application for other files) and the map of a
// shared place.

#include "core/base/providers.h"
#include "models/message.h"

#include <QObject>
#include <QPointer>

void openChatFile(ProviderContainer& container, const Message& message, QPointer<QObject> view);
void openChatLocation(ProviderContainer& container, const Message& message);
