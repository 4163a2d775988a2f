// The conversation page's registration while the screen stands in: its model
// carries only the conversation id.
#include "core/shell/page_registry.h"

#include <QQmlPropertyMap>

namespace {
const PageRegistration chatPage{
    {QStringLiteral("ChatScreen"),
     QUrl(QStringLiteral("qrc:/qt/qml/Quillo/screens/chat/ChatScreen.qml")),
     [](ProviderContainer&, const AppPage& page) -> QObject* {
         auto* model = new QQmlPropertyMap;
         model->insert(QStringLiteral("conversationId"),
                       page.args.value(QStringLiteral("conversationId")).toString());
         return model;
     }}};
}  // namespace
