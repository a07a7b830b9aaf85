#pragma once
// The textures Game Center answers carry: the default player image and
// textures made from the kit's photos and achievement images. Main thread
// only (they create engine objects); the bridge wraps the result for the
// scripts.
#include "Runtime/GameCenter/GameCenterCallbacks.h"

class Texture2D;

inline constexpr int kGameCenterDefaultImageSize = 76;  // pixels, square

// Null for GameCenterImage::kNone. The default image is 76 x 76 ARGB32
// without mips; an image's texture first takes the image's size (points,
// truncated), then its PNG data, when it has any, sets the final size and
// is uploaded (a PNG that does not decode uploads the 8 x 8 placeholder).
Texture2D* CreateGameCenterTexture(const GameCenterImage& image);
