#pragma once
// Where a health kitten's picture comes from: its own photo on the pet-health
// service (no credentials), else the matched collar pet's picture on the own
// server (with the bearer), else none.

#include "models/kelvix_models.h"

#include <QString>

#include <functional>
#include <optional>

class ApiClient;
struct TractivePet;

struct KittenHealthImageSource {
    bool needsAuth = false;
    std::optional<QString> url{};
    bool operator==(const KittenHealthImageSource&) const = default;
};

// `pet` is the collar pet matched by kelvixPetForName, or null. The collar
// picture's path comes from `avatarPathFor` (the pet tracking's
// petAvatarPath, which keeps the id one encoded segment, when empty).
KittenHealthImageSource resolveKittenHealthImage(
    const ApiClient& api, const KelvixKitten& kitten, const TractivePet* pet,
    const std::function<QString(const QString& petId)>& avatarPathFor = {});
