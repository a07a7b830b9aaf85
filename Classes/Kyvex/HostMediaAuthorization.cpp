/*
 * Translates the scripts' integer media kinds and states to and from the media kit's enums, and
 * hands the kit's completion to the pending user authorization.
 */
#include "Classes/Kyvex/HostMediaAuthorization.h"

#include "Classes/Kyvex/UserAuthorization.h"
#include "Kits/Media/MediaAuthorization.h"

namespace
{
// Leaves *type unwritten when it returns false, so callers test the result before they read it.
bool MediaTypeForKind(int kind, media::MediaKind* type)
{
    if (kind != media::kMediaVideo && kind != media::kMediaAudio)
        return false;
    *type = media::MediaKind(kind);
    return true;
}
}  // namespace

int GetMediaAuthorizationStatus(int kind)
{
    media::MediaKind type;
    if (!MediaTypeForKind(kind, &type))
        return 2;
    switch (media::GetMediaAuthorizationStatus(type))
    {
    case media::kAuthorizationNotDetermined:
        return 0;
    case media::kAuthorizationGranted:
        return 1;
    // Every other state folds into 2, the same answer as an unknown kind.
    default:
        return 2;
    }
}

void RequestMediaAuthorization(int kind)
{
    media::MediaKind type;
    if (MediaTypeForKind(kind, &type))
        media::RequestMediaAuthorization(type, MediaAuthorizationAnswered);
}

void MediaAuthorizationAnswered(bool /*granted*/) { UserAuthorizationAnswered(); }
