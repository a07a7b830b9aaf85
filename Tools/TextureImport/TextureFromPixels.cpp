/*
 * Builds a texture of generated pattern pixels, or a sprite's quad, as a live engine object and
 * adds it to the serialized file writer through its own transfer. Both writers get the object from
 * NewRegistered and own it until they return, so it outlives the AddObject call. A texture needs
 * its storage first, then the top level of each image, then its mip levels. Its failures return
 * before AddObject, so they leave the writer without that object.
 */
#include "Tools/TextureImport/TextureFromPixels.h"

#include <memory>

#include "Runtime/Image/Image.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Shaders/Textures/Cubemap.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Sprites/Sprite.h"
#include "Tools/DataBuilder/Pixels/PixelPatterns.h"
#include "Tools/TextureImport/TextureLevels.h"

namespace
{
struct ObjectDeleter
{
    void operator()(Object* object) const { DestroyAndFreeObject(object); }
};

template<class T>
std::unique_ptr<T, ObjectDeleter> NewRegistered(std::initializer_list<std::pair<int, void (*)()>> classes)
{
    // Classes already registered are skipped, so repeated calls are harmless. The texture lists
    // name a base before the class derived from it.
    for (auto [classID, registerClass] : classes)
        if (FindClassInfo(classID) == nullptr)
            registerClass();
    std::unique_ptr<T, ObjectDeleter> object(NewObject<T>(kMemDefault, 0));
    object->ResetToDefaults();
    return object;
}

// The pivot of a sprite whose pivot is its rectangle's centre: the
// centre's place relative to its texture rectangle's centre.
Vector2f CentreOffset(const DescribedSprite& described)
{
    // Padding runs left, bottom, right, top. With 2 on the left and 6 on the right the x offset is
    // 0.5 * (6 - 2) = 2: the texture rectangle's centre lies 2 pixels left of the pivot.
    const float* p = described.padding;
    return Vector2f(0.5f * (p[2] - p[0]), 0.5f * (p[3] - p[1]));
}

// A new Texture2D, or for the faces pattern a Cubemap, of the described size.
std::unique_ptr<Texture2D, ObjectDeleter> NewPixelsTexture(const DescribedPixels& described, int format)
{
    const std::pair<int, void (*)()> texture2D[] = {{Texture::kClassID, &Texture::RegisterClass},
                                                     {Texture2D::kClassID, &Texture2D::RegisterClass}};
    // A plain Texture2D leaves here without storage, which the caller sets up. A cubemap gets its
    // storage below, because it needs the face count.
    if (PatternImageCount(described) == 1)
        return NewRegistered<Texture2D>({texture2D[0], texture2D[1]});
    auto cubemap = NewRegistered<Cubemap>({texture2D[0], texture2D[1], {Cubemap::kClassID, &Cubemap::RegisterClass}});
    const bool mipmaps = described.texture.mipmaps;
    if (!cubemap->InitTexture(described.width, described.height, format, mipmaps ? kTextureInitMipMaps : 0,
                              Cubemap::kFaceCount, mipmaps ? CalculateMipMapCount(described.width, described.height, 1) : 1))
        return nullptr;
    return std::unique_ptr<Texture2D, ObjectDeleter>(cubemap.release());
}
} // namespace

bool WriteTextureFromPixels(const DescribedPixels& described, SerializedFileWriter& writer, std::string& error)
{
    const int format = described.alpha8 ? kTexFormatAlpha8 : kTexFormatRGBA32;
    auto texture = NewPixelsTexture(described, format);
    const int images = PatternImageCount(described);
    ImageRef level;
    // Null means that the cubemap's setup failed. The test comes first so that the texture is not
    // dereferenced then.
    if (texture == nullptr ||
        (images == 1 && !InitTextureWithOwnLevels(*texture, described.width, described.height, format,
                                                  described.texture.mipmaps)))
    {
        error = "the texture cannot hold " + std::to_string(described.width) + " x " + std::to_string(described.height) +
                " texels";
        return false;
    }
    texture->SetName(described.texture.name.c_str());
    for (int image = 0; image < images; ++image)
    {
        // The pattern is four bytes a texel even for an Alpha8 texture, so the blit below is given
        // an RGBA32 source and writes into the level's own format.
        std::vector<UInt8> texels = MakePatternPixels(described, image);
        if (!texture->GetWritableImageRef(level, image, 0))
        {
            error = "the texture has no image " + std::to_string(image);
            return false;
        }
        level.BlitImage(ImageRef(described.width, described.height, described.width * 4, kTexFormatRGBA32, texels.data()));
    }
    // Runs after the loop because the smaller levels are computed from the top level of each
    // image.
    texture->RebuildMipMap();
    texture->SetFilterMode(described.texture.filterMode);
    texture->SetWrapMode(described.texture.wrapMode);
    texture->SetIsReadable(described.readable);
    ObjectTransferTarget target(*texture);
    // The class is asked of the object, since a Cubemap may stand behind the Texture2D pointer.
    writer.AddObject(described.texture.localIdentifier, texture->GetClassID(), target);
    return true;
}

bool WriteSprite(const DescribedSprite& described, SerializedFileWriter& writer, std::string&)
{
    auto sprite = NewRegistered<Sprite>({{Sprite::kClassID, &Sprite::RegisterClass}});
    sprite->SetName(described.name.c_str());
    const float *r = described.rect, *p = described.padding, *b = described.border;
    const float ppu = described.pixelsPerUnit;
    sprite->SetRect(Rectf(r[0], r[1], r[2], r[3]));
    sprite->SetBorder(Vector4f(b[0], b[1], b[2], b[3]));
    sprite->SetPixelsToUnits(ppu);
    sprite->SetOffset(CentreOffset(described));
    SpriteRenderData& data = sprite->GetRenderData();
    data.texture.SetInstanceID(int(described.textureIdentifier));
    // A rectangle at (10, 20) of 32 x 16 with padding 2, 1, 4, 3 gives a texture rectangle at (12,
    // 21) of 26 x 12.
    data.textureRect = Rectf(r[0] + p[0], r[1] + p[1], r[2] - p[0] - p[2], r[3] - p[1] - p[3]);
    data.textureRectOffset = Vector2f(p[0], p[1]);
    data.settingsRaw = described.tightPacking ? 1 : 0;
    // Positions relative to the pivot (the rectangle's centre), in units;
    // a texel is (position x ppu + the pivot's texel).
    const float left = (p[0] - 0.5f * r[2]) / ppu, right = (0.5f * r[2] - p[2]) / ppu;
    // In that example at 16 pixels a unit, left is (2 - 16) / 16 = -0.875 and right is (16 - 4) /
    // 16 = 0.75.
    const float bottom = (p[1] - 0.5f * r[3]) / ppu, top = (0.5f * r[3] - p[3]) / ppu;
    data.vertices = {{Vector3f(left, bottom, 0), {}}, {Vector3f(left, top, 0), {}}, {Vector3f(right, top, 0), {}},
                     {Vector3f(right, bottom, 0), {}}};
    // Two triangles share the diagonal from bottom left to top right, both clockwise with y up.
    // The indices depend on the vertex order above.
    data.indices = {0, 1, 2, 2, 3, 0};
    // Scale and pivot texel for x, then for y. The example's left edge maps to -0.875 * 16 + 26 =
    // 12, the texture rectangle's own left.
    data.uvTransform = Vector4f(ppu, r[0] + 0.5f * r[2], ppu, r[1] + 0.5f * r[3]);
    ObjectTransferTarget target(*sprite);
    writer.AddObject(described.localIdentifier, Sprite::kClassID, target);
    return true;
}
