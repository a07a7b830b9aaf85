#pragma once
// A camera's post-processing chain and the blits it is made of.
//
// Every enabled script behaviour with an image callback on a camera's game
// object is one filter: it receives the rendered image as a source texture
// and draws its result into a destination texture. Filters run in the order
// of their components on the game object, in two stages: the opaque filters
// right after the opaque geometry, the regular ones at the end of the render.
// A chain ping-pongs between two temporary "ImageEffects Temp" textures from
// the temporary pool, so only an HDR-to-LDR switch ever adds a third.
//
// The blits (plain copy, copy through a material's passes, copy with several
// offset texture-coordinate sets) draw one full-target quad with the source
// bound as "_MainTex"; the plain copy uses the built-in "Hidden/BlitCopy"
// shader and does nothing (with an error) while that shader is missing.
//
// Ownership: one ImageFilters per camera render loop; the behaviours are not
// owned. The temporaries are the pool's, held between Prepare and the final
// stage. Threading: main thread only (the chain state is process-global so
// that a filter may run a nested chain).
#include <cstdint>

#include "Runtime/Foundation/Containers/dynamic_array.h"

class Behaviour;
class RenderTexture;
class Texture;
namespace Kyvex
{
class Material;
}

// Runs the behaviour's image callback with (source, destination); supplied
// by the scripting layer (tests supply their own).
using ImageFilterCallback = void (*)(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    Behaviour* behaviour = nullptr;
    ImageFilterCallback callback = nullptr;
    bool transformsToLDR = false;  // the filter turns an HDR image into LDR
    bool opaque = false;           // runs after the opaque geometry
};

// One tap offset of a multi-tap blit, in texels.
struct BlitTap
{
    float x = 0.0f, y = 0.0f;
};

class ImageFilters
{
public:
    ImageFilters() = default;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    ~ImageFilters();

    // Into its stage's list after the last filter whose behaviour's component
    // index is not greater (equal indices keep the order of adding).
    void AddImageFilter(const ImageFilter& filter);
    // Removes every entry of `behaviour` with `callback` from both lists.
    void RemoveImageFilter(Behaviour* behaviour, ImageFilterCallback callback);
    bool HasFilters() const { return !m_OpaqueFilters.empty() || !m_RegularFilters.empty(); }
    const dynamic_array<ImageFilter>& GetOpaqueFilters() const { return m_OpaqueFilters; }
    const dynamic_array<ImageFilter>& GetRegularFilters() const { return m_RegularFilters; }

    // Takes the chain's two targets for this render (the first with depth);
    // nothing to do without filters and without an intermediate target.
    void Prepare(bool usesIntermediateTarget, bool hdr, int antiAliasing);
    RenderTexture* GetFirstTarget() const { return m_FirstTarget; }
    RenderTexture* GetSecondTarget() const { return m_SecondTarget; }
    // Where the last chain ended (none: the back buffer).
    RenderTexture* GetFinalTarget() const { return m_FinalTarget; }
    // The texture the scene was drawn into for the final stage to read.
    RenderTexture* GetSourceTarget(bool usesIntermediateTarget, bool needsIntermediateTarget) const;

    // Runs one stage's chain so that it ends in `destination` (none: the
    // back buffer). The final stage gives every temporary back.
    void DoRender(RenderTexture* destination, bool usesIntermediateTarget, bool opaqueStage,
                  bool needsIntermediateTarget, bool hdr);

    // Copies `source` into `destination` with the BlitCopy material; with no
    // source and a destination, grabs the current camera's render rectangle
    // of the current target instead.
    static void Blit(Texture* source, RenderTexture* destination);
    // Draws a full-target quad with pass `pass` of `material` (-1: every
    // pass), `source` as "_MainTex". `setTarget` activates `destination`
    // (face `face` of a cube) first.
    static void BlitWithMaterial(Texture* source, RenderTexture* destination, Kyvex::Material& material, int pass,
                                 bool setTarget, int face);
    // Every pass of `material` with one texture-coordinate set per tap; the
    // taps must fit the device's texture units.
    static void BlitMultiTap(Texture* source, RenderTexture* destination, Kyvex::Material& material, int tapCount,
                             const BlitTap* taps, int face);
    // The BlitCopy material, created on first success; none (with an error)
    // while "Hidden/BlitCopy" cannot be found.
    static Kyvex::Material* GetBlitCopyMaterial();
    // Engine clean-up: the cached material is destroyed (when still alive)
    // and forgotten.
    static void ForgetBlitCopyMaterial();
    // Whether filters can run at all (render textures, non-power-of-two).
    static bool CanRunFilters();

private:
    void ReleaseTarget(RenderTexture* texture);
    RenderTexture* ReplaceWithLDRTarget(RenderTexture* spare);

    dynamic_array<ImageFilter> m_OpaqueFilters;
    dynamic_array<ImageFilter> m_RegularFilters;
    RenderTexture* m_FirstTarget = nullptr;   // temporary with depth
    RenderTexture* m_SecondTarget = nullptr;  // temporary without depth
    RenderTexture* m_FinalTarget = nullptr;
};

// The most texture-coordinate sets a multi-tap blit may use: the immediate
// quad's units (the device's own limit may be lower).
constexpr int kMaxBlitTaps = 4;
