/*
 * Picks the first picture source that applies and returns an empty one when none does.
 */
#include "core/pet_health/kelvix_image.h"

#include "core/location/kitten_tracking_api.h"
#include "core/net/api_client.h"
#include "models/kitten_records.h"

#include <stdexcept>

KittenHealthImageSource resolveKittenHealthImage(
    const ApiClient& api, const KelvixKitten& kitten, const TractivePet* pet,
    const std::function<QString(const QString& petId)>& avatarPathFor) {
    if (auto own = normalizeKelvixProfileImageUrl(kitten.profileImageUrl))
        return KittenHealthImageSource{.needsAuth = false, .url = own};
    // The pet's record must name a picture, custom or from the profile, before an address is
    // built. The null test comes first because the rest reads through the pointer.
    if (!pet || (!pet->customAvatarUrl && !pet->tractiveProfilePictureId)) return {};
    QString path;
    try {
        path = avatarPathFor ? avatarPathFor(pet->id) : KittenTrackingApi::petAvatarPath(pet->id);
    } catch (const std::invalid_argument&) {
        // An empty or dot id names no pet's picture.
        return {};
    }
    return KittenHealthImageSource{.needsAuth = true, .url = api.mediaUrl(path, false)};
}
