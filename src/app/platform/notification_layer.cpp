#include "platform/notification_layer.h"

const Provider<NotificationLayer> notificationLayerProvider{
    [](ProviderContainer&) { return createPlatformNotificationLayer(); }};
