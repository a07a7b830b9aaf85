// The run-time side of the splat block: missing alphamaps, layer weights
// and the base maps.
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Color/ColorSpace.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Foundation/Strings/FormatString.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Shared by the alphamaps made in CreateMissingAlphaTextures and the base maps set up in
// RegisterBasemaps.
constexpr unsigned kSplatHideFlags = 61;
constexpr int kSplatClampWrap = 1;
} // namespace

// No instance ID is assigned here, so an ID lookup cannot find the texture and the caller must
// keep the pointer. Until it has an ID it is freed with DeleteSingleObject, as
// OwnedSplatTexture::Destroy does.
Texture2D* NewUnregisteredTerrainTexture()
{
    const ClassInfo* info = FindClassInfo(Texture2D::kClassID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    auto* texture = static_cast<Texture2D*>(info->factory(kMemTexture, kCreateObjectFromLoadingThread));
    if (texture != nullptr)
        texture->ResetToDefaults();
    return texture;
}

namespace
{
// Made or resized to side x side, RGBA32 with mips; false when it cannot be.
bool PrepareTarget(OwnedSplatTexture& target, int side)
{
    // Also catches the side of 0 that PrepareBasemapTextures works out for the metallic map when
    // the base map is under 4 texels (3 / 4 is 0).
    if (side <= 0)
        return false;
    Texture2D* texture = target.Get();
    if (texture == nullptr)
    {
        // Get() is null either because nothing was made yet or because a registered texture is
        // already gone; in the second case the stale ID is dropped before the new pointer is
        // stored.
        target.Destroy();
        texture = NewUnregisteredTerrainTexture();
        target.Set(texture);
        return texture != nullptr && texture->InitTexture(side, side, kTexFormatRGBA32, kTextureInitMipMaps);
    }
    // A target that already fits is reused, and Resize works on the same object, so a registered
    // map keeps its instance ID through a regeneration.
    if (texture->GetDataWidth() == side && texture->GetDataHeight() == side &&
        texture->GetTextureFormat() == kTexFormatRGBA32 && texture->HasMipMap())
        return true;
    return texture->Resize(side, side, kTexFormatRGBA32, true);
}

// A texture of the asset. On the loading thread only objects already read
// count (producing one there would read it a second time); the main thread
// looks in the instance-ID map.
Texture2D* ResolveSplatTexture(int instanceID, bool threaded)
{
    Object* object = threaded ? InstanceIDToObjectThreadSafe(instanceID, kInstanceIDThreadSafeLookup)
                              : InstanceIDToObject(instanceID);
    // An ID that belongs to an object of another class also ends as null, so callers need one
    // test.
    return dynamic_cast<Texture2D*>(object);
}

// A float clamped into int range before it becomes one (NaN gives 0).
int64_t ClampToInt(double value)
{
    // Clamping comes first because converting an out-of-range double to an integer is undefined. A
    // tile size of 0, for instance, makes the ratios in MakeSampler infinite.
    return value == value ? int64_t(std::clamp(value, -2147483647.0, 2147483647.0)) : 0;
}

// One layer's walk over its texture: the read mip's pixels and the
// 16.16 fixed-point steps and masks.
struct LayerSampler
{
    // One white texel with zero steps: a sampler left at its defaults keeps returning white, which
    // is how a layer with a missing texture is blended.
    std::vector<ColorRGBA32> pixels{ColorRGBA32(255, 255, 255, 255)};
    int64_t width = 1;
    int64_t xMask = 65535, yMask = 65535;
    int64_t xStep = 0, yStep = 0;
    int64_t xStart = 0, yPosition = 0;
    int64_t xPosition = 0;
    bool sRGB = false;

    const ColorRGBA32& Next()
    {
        // The upper bits of a position are the texel, the low 16 its fraction, and the nearest
        // texel below is taken without filtering: 98304 is 1.5, so texel 1.
        const ColorRGBA32& pixel = pixels[size_t((yPosition >> 16) * width + (xPosition >> 16))];
        xPosition = (xPosition + xStep) & xMask;
        return pixel;
    }
    // Starts half a step in, so that samples fall at the centres of the base-map texels and not at
    // their left edges.
    void BeginRow() { xPosition = (xStart + xStep / 2) & xMask; }
    // The half step in y was added once by MakeSampler, so rows need just the plain step.
    void EndRow() { yPosition = (yPosition + yStep) & yMask; }
};

// Turns the layer's tiling into a start and a step per base-map texel, over the mip whose texel
// density is closest to the base map's. A sampler comes back even on failure, because BlendRows
// pairs samplers with weights by index.
LayerSampler MakeSampler(const SplatPrototype& layer, Texture2D* texture, int side, float sx, float sz,
                         bool requiresSmoothness, int ownerID, int layerIndex)
{
    LayerSampler sampler;
    if (texture == nullptr)
    {
        ErrorStringObject(FormatString("TerrainData is missing splat texture %d.", layerIndex), ownerID);
        return sampler;
    }
    // Tiles across the terrain: a size of 1000 with a tile size of 15 gives 66.67.
    const double fx = double(sx) / double(layer.tileSize.x), fz = double(sz) / double(layer.tileSize.y);
    // Base-map texels under one tile, at least 1 per side. With side 512 and 66.67 tiles, 7.68
    // becomes 7 and the product 49. Without the minimum a tile narrower than a texel would give 0,
    // and ChooseSplatMipLevel would pick the full-size level.
    const int64_t perTile = std::max<int64_t>(1, ClampToInt(side / fx)) * std::max<int64_t>(1, ClampToInt(side / fz));
    const int64_t w = texture->GetDataWidth(), h = texture->GetDataHeight();
    const int q = ChooseSplatMipLevel(w * h, perTile, texture->CountMipmaps());
    const int g = std::max(1, GetTextureSizeGranularity(texture->GetTextureFormat()));
    // A mip side is not taken below the format's granularity: with a granularity of 4, a mip 2
    // texels wide is read as 4.
    const int64_t mw = std::max<int64_t>(w >> q, g), mh = std::max<int64_t>(h >> q, g);
    sampler.pixels.assign(size_t(mw * mh), ColorRGBA32());
    if (!texture->GetPixels32(q, sampler.pixels.data(), int(mw * mh)))
    {
        // Replaces whatever the failed read left in the buffer; the layer is still sampled, with
        // this uniform colour.
        std::fill(sampler.pixels.begin(), sampler.pixels.end(), ColorRGBA32());
        ErrorStringObject("Failed to get pixels of splat texture", ownerID);
    }
    if (requiresSmoothness && !HasAlphaTextureFormat(texture->GetTextureFormat()))
    {
        // Alpha carries smoothness in the base map. A texture without alpha gets the layer's own
        // value, truncated to a byte: 0.5 becomes 127.
        const uint8_t alpha = uint8_t(std::clamp(ClampToInt(layer.smoothness * 255.0), int64_t(0), int64_t(255)));
        for (ColorRGBA32& pixel : sampler.pixels)
            pixel.a = alpha;
    }
    sampler.width = mw;
    // For a power-of-two side the mask has all lower bits set, so masking wraps like a modulo, for
    // negative offsets too: with 8 texels the mask is 524287, and position 524288 becomes 0.
    sampler.xMask = mw * 65536 - 1;
    sampler.yMask = mh * 65536 - 1;
    // Source texels per base-map texel in 16.16: 66.67 tiles of an 8-texel mip over 512 texels
    // make 1.0417, stored as 68266.
    sampler.xStep = ClampToInt(fx * double(mw) / side * 65536.0);
    sampler.yStep = ClampToInt(fz * double(mh) / side * 65536.0);
    // The terrain size cancels out, leaving offset / tile size in tiles: an offset of 7.5 with a
    // tile size of 15 and 8 texels starts at texel 4, stored as 262144.
    sampler.xStart = ClampToInt(fx * (layer.tileOffset.x / sx) * double(mw) * 65536.0);
    sampler.yPosition =
        (ClampToInt(fz * (layer.tileOffset.y / sz) * double(mh) * 65536.0) + sampler.yStep / 2) & sampler.yMask;
    sampler.sRGB = texture->GetStoredColorSpace() == 1;
    return sampler;
}

uint8_t SaturatedChannel(uint32_t sum) { return uint8_t(std::min<uint32_t>(sum, 255)); }

// Channel sums of (channel * weight) >> 8, each saturated at 255: weights
// summing above 255 never wrap a channel into its neighbour.
struct IntegerBlend
{
    uint32_t sum[4] = {};
    void Add(const ColorRGBA32& c, uint32_t w)
    {
        // The shift divides by 256 and not 255, so a full weight darkens slightly: 255 * 255 >> 8
        // is 254. The fraction is dropped per layer, before the sum.
        sum[0] += (uint32_t(c.r) * w) >> 8;
        sum[1] += (uint32_t(c.g) * w) >> 8;
        sum[2] += (uint32_t(c.b) * w) >> 8;
        sum[3] += (uint32_t(c.a) * w) >> 8;
    }
    ColorRGBA32 Result() const
    {
        return ColorRGBA32(SaturatedChannel(sum[0]), SaturatedChannel(sum[1]), SaturatedChannel(sum[2]),
                           SaturatedChannel(sum[3]));
    }
};

// sRGB layers blended in linear space: squares weighted, then the root.
struct LinearBlend
{
    float sum[4] = {};
    void Add(const ColorRGBA32& c, uint32_t w)
    {
        const float weight = float(w) / 255.0f;
        const uint8_t channels[4] = {c.r, c.g, c.b, c.a};
        for (int k = 0; k < 4; ++k)
        {
            const float v = float(channels[k]) / 255.0f;
            // Squaring stands in for the sRGB decode, and alpha goes through the same curve as the
            // colours. A channel of 200 at weight 128 adds 0.309, which Result turns back into
            // 141; IntegerBlend would give 100.
            sum[k] += v * v * weight;
        }
    }
    ColorRGBA32 Result() const
    {
        uint8_t channels[4];
        for (int k = 0; k < 4; ++k)
            channels[k] = uint8_t(std::min(255.0f, sum[k] > 0.0f ? std::sqrt(sum[k]) * 255.0f : 0.0f));
        return ColorRGBA32(channels[0], channels[1], channels[2], channels[3]);
    }
};

// Fills the t x t output from r x r weights. Positions live in the samplers and move as they are
// read, so the vector is used up by one call and must be in layer order, matching the weights.
template<class Blend>
void BlendRows(std::vector<LayerSampler>& samplers, const std::vector<UInt8>& weights, int r, int t,
               std::vector<ColorRGBA32>& out)
{
    const size_t n = samplers.size();
    // Weight texels per output texel in 16.16, rounded down, so the last index stays below r: r =
    // 512 and t = 1024 give 32768, and x = 1023 reads column 511.
    const int64_t a = int64_t(r) * 65536 / t;
    out.resize(size_t(t) * size_t(t));
    for (int y = 0; y < t; ++y)
    {
        for (LayerSampler& sampler : samplers)
            sampler.BeginRow();
        const size_t row = size_t((int64_t(y) * a) >> 16);
        for (int x = 0; x < t; ++x)
        {
            const size_t column = size_t((int64_t(x) * a) >> 16);
            const UInt8* w = weights.data() + n * (row * size_t(r) + column);
            Blend blend;
            // A layer of weight 0 is read too, since Next() is what moves its sampler along the
            // row.
            for (size_t i = 0; i < n; ++i)
                blend.Add(samplers[i].Next(), w[i]);
            out[size_t(y) * size_t(t) + size_t(x)] = blend.Result();
        }
        for (LayerSampler& sampler : samplers)
            sampler.EndRow();
    }
}
} // namespace

int ChooseSplatMipLevel(int64_t texels, int64_t texelsPerTile, int mipCount)
{
    // Past this test the integer quotient below is at least 1, so the logarithm is not taken of 0.
    if (texelsPerTile <= 0 || texels < texelsPerTile)
        return 0;
    // Half the logarithm because a level divides the texel count by 4. A 1024 x 1024 texture whose
    // tile covers 64 x 64 texels has a ratio of 256, log2 of 8 and so level 4, which is 64 x 64.
    const int q = int(0.5 * std::log2(double(texels / texelsPerTile)));
    return std::clamp(q, 0, std::max(mipCount - 1, 0));
}

// Can return null for a registered texture that has since been destroyed, so IsRegistered() alone
// does not prove there is one.
Texture2D* OwnedSplatTexture::Get() const
{
    return m_InstanceID != 0 ? InstanceIDToObjectOfClass<Texture2D>(m_InstanceID) : m_Unregistered;
}

// Takes the pointer and forgets the previous texture without freeing it; call Destroy first when
// one is held.
void OwnedSplatTexture::Set(Texture2D* texture)
{
    m_Unregistered = texture;
    m_InstanceID = 0;
}

// From here on the ID replaces the pointer. A second call, or one with nothing held, does nothing.
void OwnedSplatTexture::Register()
{
    if (m_InstanceID != 0 || m_Unregistered == nullptr)
        return;
    Object::AssignNewInstanceID(m_Unregistered);
    m_InstanceID = m_Unregistered->GetInstanceID();
    m_Unregistered = nullptr;
}

void OwnedSplatTexture::Destroy()
{
    if (m_InstanceID != 0)
        DestroyObjectByInstanceID(m_InstanceID);
    else if (m_Unregistered != nullptr)
        DeleteSingleObject(m_Unregistered);
    Set(nullptr);
}

// Nothing is left to free when CleanupBeforeDestroy ran before, as Destroy resets both maps.
SplatDatabase::~SplatDatabase() { DestroyBasemaps(); }

int SplatDatabase::OwnerID() const { return m_Owner != nullptr ? m_Owner->GetInstanceID() : 0; }

void SplatDatabase::DestroyBasemaps()
{
    m_BaseMap.Destroy();
    m_MetallicBaseMap.Destroy();
}

void SplatDatabase::AwakeAfterLoadThreaded() { GenerateBasemap(true); }

// Alphamaps come first because the weights are read from them. A base map that exists without an
// ID is the loading thread's work and just needs registering; with none, or on a repeated awake,
// it is generated here.
void SplatDatabase::AwakeAfterLoad()
{
    CreateMissingAlphaTextures();
    if (m_BaseMap.Get() == nullptr || m_BaseMap.IsRegistered())
        GenerateBasemap(false);
    else
        RegisterBasemaps();
}

void SplatDatabase::CleanupBeforeDestroy() { DestroyBasemaps(); }

Texture2D* SplatDatabase::GetAlphaTexture(int index) const
{
    return index >= 0 ? ResolveAlphaTexture(size_t(index), false) : nullptr;
}

void SplatDatabase::CreateMissingAlphaTextures()
{
    // Rounds up to whole textures: 5 layers need 2, and 0 layers need 0. The list grows if short
    // but is not cut when longer.
    const size_t needed = (splats.size() + 3) / 4;
    if (alphaTextures.size() < needed)
        alphaTextures.resize(needed);
    for (size_t i = 0; i < needed; ++i)
    {
        if (GetAlphaTexture(int(i)) != nullptr)
            continue;
        Texture2D* texture = NewUnregisteredTerrainTexture();
        if (texture == nullptr)
            return;
        // The ID must exist before the reference is stored, because alphamaps are looked up again
        // by instance ID.
        Object::AssignNewInstanceID(texture);
        const int r = std::clamp(alphamapResolution, 1, kMaxSplatMapResolution);
        texture->InitTexture(r, r, kTexFormatARGB32, kTextureInitMipMaps);
        texture->SetWrapMode(kSplatClampWrap);
        // Red is the first layer of a texture, so a new terrain shows layer 0 at full weight and
        // later textures add nothing.
        const ColorRGBA32 fill = i == 0 ? ColorRGBA32(255, 0, 0, 0) : ColorRGBA32(0, 0, 0, 0);
        const std::vector<ColorRGBA32> pixels(size_t(r) * size_t(r), fill);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        // Uses the entry count and not the index, so two textures made in the same call share a
        // name.
        texture->SetName(FormatString("SplatAlpha %u", unsigned(alphaTextures.size())).c_str());
        texture->SetHideFlags(kSplatHideFlags);
        texture->RebuildMipsAndUpload();
        alphaTextures[i] = PPtr<Texture2D>(texture);
        m_BasemapDirty = true;
    }
}

bool SplatDatabase::GetSplatWeights(std::vector<UInt8>& weights) { return GetSplatWeights(weights, false); }

Texture2D* SplatDatabase::ResolveAlphaTexture(size_t index, bool threaded) const
{
    return index < alphaTextures.size() ? ResolveSplatTexture(alphaTextures[index].GetInstanceID(), threaded) : nullptr;
}

// Works in two passes: the first settles the resolution and logs mismatches, the second copies the
// channels. It can change alphamapResolution, so code that depends on that value must run
// afterwards.
bool SplatDatabase::GetSplatWeights(std::vector<UInt8>& weights, bool threaded)
{
    weights.clear();
    for (size_t i = 0; i < alphaTextures.size(); ++i)
    {
        Texture2D* texture = ResolveAlphaTexture(i, threaded);
        if (texture == nullptr)
            ErrorStringObject(FormatString("splatdatabase alphamap %d is null", int(i)), OwnerID());
        else if (texture->GetDataWidth() != alphamapResolution && i == 0)
        {
            WarningStringObject(FormatString("splatdatabase alphamap %d texture size doesn't match alphamap "
                                             "resolution setting: please resave the terrain asset.",
                                             int(i)),
                                OwnerID());
            // Entry 0 decides: its real width replaces the stored setting, and later entries are
            // compared with it.
            alphamapResolution = texture->GetDataWidth();
        }
        else if (texture->GetDataWidth() != alphamapResolution)
            ErrorStringObject(
                FormatString("splatdatabase alphamap %d texture size doesn't match to other alphamap textures.", int(i)),
                OwnerID());
    }
    const size_t n = splats.size();
    const int r = alphamapResolution;
    // A stored resolution no texture could have is refused before allocating.
    if (r < 1 || r > kMaxSplatMapResolution)
        return false;
    // Starting from zero is what gives the layers of a skipped alphamap no weight.
    weights.assign(n * size_t(r) * size_t(r), 0);
    std::vector<ColorRGBA32> pixels;
    // Stops at the last texture that holds a layer, which also keeps the unsigned n - 4 * i below
    // from wrapping.
    for (size_t i = 0; i < alphaTextures.size() && 4 * i < n; ++i)
    {
        Texture2D* texture = ResolveAlphaTexture(i, threaded);
        pixels.assign(size_t(r) * size_t(r), ColorRGBA32());
        if (texture == nullptr || texture->GetDataWidth() != r || texture->GetDataHeight() != r ||
            !texture->GetPixels32(0, pixels.data(), int(pixels.size())))
        {
            ErrorStringObject(FormatString("splatdatabase alphamap %d is invalid", int(i)), OwnerID());
            continue;
        }
        const size_t layers = std::min<size_t>(4, n - 4 * i);
        for (size_t t = 0; t < pixels.size(); ++t)
        {
            const UInt8 channels[4] = {pixels[t].r, pixels[t].g, pixels[t].b, pixels[t].a};
            // With 5 layers, texel 2 of alphamap 1 writes just its red channel, to index 5 * 2 + 4
            // = 14.
            for (size_t k = 0; k < layers; ++k)
                weights[n * t + 4 * i + k] = channels[k];
        }
    }
    return true;
}

bool SplatDatabase::PrepareBasemapTextures(bool threaded)
{
    const int t = baseMapResolution;
    // A base map of 512 gives a companion of 128, or less when the alphamaps are smaller.
    const int m = std::min(alphamapResolution, t / 4);
    if (PrepareTarget(m_BaseMap, t) && PrepareTarget(m_MetallicBaseMap, m))
        return true;
    ErrorStringObject("Unable to create base map", OwnerID());
    return false;
}

// Weights, targets, blending, mips and registration run in that order. An early return leaves
// colorSpace and the dirty flag untouched, so a later call tries again.
void SplatDatabase::GenerateBasemap(bool threaded)
{
    if (threaded)
    {
        // Gives up without a message: the base map stays unmade, and AwakeAfterLoad then generates
        // it on the main thread.
        for (const SplatPrototype& layer : splats)
            if (ResolveSplatTexture(layer.texture.GetInstanceID(), true) == nullptr)
                return;
        for (const PPtr<Texture2D>& alphamap : alphaTextures)
            if (ResolveSplatTexture(alphamap.GetInstanceID(), true) == nullptr)
                return;
    }
    std::vector<UInt8> weights;
    // Must precede PrepareBasemapTextures, which sizes the metallic map from the alphamap
    // resolution that may be corrected here.
    if (baseMapResolution > kMaxSplatMapResolution || !GetSplatWeights(weights, threaded))
    {
        ErrorStringObject("Unable to create base map", OwnerID());
        return;
    }
    if (!PrepareBasemapTextures(threaded))
        return;
    BlendBasemap(*m_BaseMap.Get(), weights, threaded);
    BlendMetallicBasemap(*m_MetallicBaseMap.Get(), weights);
    m_BaseMap.Get()->RebuildMipMap();
    m_MetallicBaseMap.Get()->RebuildMipMap();
    // Registration uploads the maps, so it follows the mip rebuild.
    if (!threaded)
        RegisterBasemaps();
    colorSpace = GetActiveColorSpace();
    m_BasemapDirty = false;
}

void SplatDatabase::BlendBasemap(Texture2D& target, const std::vector<UInt8>& weights, bool threaded)
{
    const int t = baseMapResolution;
    std::vector<ColorRGBA32> out;
    if (splats.empty())
    {
        // Without layers the map is plain white, and its stored colour space is left alone.
        out.assign(size_t(t) * size_t(t), ColorRGBA32(255, 255, 255, 255));
        target.SetPixels32(0, out.data(), int(out.size()));
        return;
    }
    const Vector3f size = m_Owner != nullptr ? m_Owner->GetHeightmap().GetSize() : Vector3f(1.0f, 1.0f, 1.0f);
    std::vector<LayerSampler> samplers;
    bool anySRGB = false;
    for (size_t i = 0; i < splats.size(); ++i)
    {
        Texture2D* texture = ResolveSplatTexture(splats[i].texture.GetInstanceID(), threaded);
        // One sampler per layer, missing textures included, keeps sampler i lined up with weight
        // i.
        samplers.push_back(MakeSampler(splats[i], texture, t, size.x, size.z, materialRequiresSmoothness, OwnerID(),
                                       int(i)));
        anySRGB = anySRGB || samplers.back().sRGB;
    }
    target.SetStoredColorSpace(anySRGB ? 1 : 0);
    // Linear blending needs both an sRGB layer and a linear project; otherwise the stored bytes
    // are mixed directly.
    if (anySRGB && GetActiveColorSpace() == kLinearColorSpace)
        BlendRows<LinearBlend>(samplers, weights, alphamapResolution, t, out);
    else
        BlendRows<IntegerBlend>(samplers, weights, alphamapResolution, t, out);
    target.SetPixels32(0, out.data(), int(out.size()));
}

void SplatDatabase::BlendMetallicBasemap(Texture2D& target, const std::vector<UInt8>& weights)
{
    const int m = target.GetDataWidth();
    const size_t n = splats.size();
    std::vector<ColorRGBA32> out(size_t(m) * size_t(m), ColorRGBA32(0, 0, 0, 0));
    if (n != 0)
    {
        std::vector<ColorRGBA32> colours;
        for (const SplatPrototype& layer : splats)
        {
            const Vector4f& s = layer.specularMetallic;
            // Either the metallic value repeated in three channels or the specular colour,
            // following what the pass materials read.
            const ColorRGBAf colour = materialRequiresMetallic ? ColorRGBAf(s.w, s.w, s.w, 1.0f)
                                                               : ColorRGBAf(s.x, s.y, s.z, 1.0f);
            ColorRGBA32 c = colour.ToColorRGBA32();
            c.a = 255;
            colours.push_back(c);
        }
        const int r = alphamapResolution;
        // Nonzero divisor: PrepareTarget refused a side of 0. With r = 512 and m = 128, every
        // fourth weight texel is read.
        const int64_t b = int64_t(r) * 65536 / m;
        for (int y = 0; y < m; ++y)
            for (int x = 0; x < m; ++x)
            {
                const size_t texel = size_t((int64_t(y) * b) >> 16) * size_t(r) + size_t((int64_t(x) * b) >> 16);
                IntegerBlend blend;
                for (size_t i = 0; i < n; ++i)
                    blend.Add(colours[i], weights[n * texel + i]);
                out[size_t(y) * size_t(m) + size_t(x)] = blend.Result();
            }
    }
    target.SetPixels32(0, out.data(), int(out.size()));
}

void SplatDatabase::RegisterBasemaps()
{
    if (m_BaseMap.Get() == nullptr || m_MetallicBaseMap.Get() == nullptr)
        return;
    // Flags and wrap mode are set once; the awake calls below run after each regeneration, to
    // bring the new pixels into use.
    if (!m_BaseMap.IsRegistered())
        for (OwnedSplatTexture* owned : {&m_BaseMap, &m_MetallicBaseMap})
        {
            owned->Register();
            owned->Get()->SetHideFlags(kSplatHideFlags);
            owned->Get()->SetWrapMode(kSplatClampWrap);
        }
    m_BaseMap.Get()->AwakeAfterLoad(0);
    m_MetallicBaseMap.Get()->AwakeAfterLoad(0);
}

void SplatDatabase::RegenerateBasemapIfDirty()
{
    if (m_BasemapDirty)
        GenerateBasemap(false);
}

// A failed regeneration does not update colorSpace, so the next call tries again.
Texture2D* SplatDatabase::GetBasemap()
{
    // Before the asset's awake there is none yet: the awake makes it.
    if (m_BaseMap.Get() != nullptr && colorSpace != GetActiveColorSpace())
        GenerateBasemap(false);
    return m_BaseMap.IsRegistered() ? m_BaseMap.Get() : nullptr;
}

Texture2D* SplatDatabase::GetMetallicBasemap() const
{
    return m_MetallicBaseMap.IsRegistered() ? m_MetallicBaseMap.Get() : nullptr;
}

// Just marks the base map as out of date; RegenerateBasemapIfDirty does the work. An unchanged
// value costs no regeneration.
void SplatDatabase::SetMaterialRequiresMetallic(bool required)
{
    if (required != materialRequiresMetallic)
        m_BasemapDirty = true;
    materialRequiresMetallic = required;
}

// Decides whether MakeSampler writes layer smoothness into alpha, hence the dirty mark on a
// change.
void SplatDatabase::SetMaterialRequiresSmoothness(bool required)
{
    if (required != materialRequiresSmoothness)
        m_BasemapDirty = true;
    materialRequiresSmoothness = required;
}
