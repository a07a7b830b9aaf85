#pragma once
// Albedo and emission rendering for realtime GI: a system's renderers drawn
// with their materials' meta passes at their lightmap coordinates into a
// temporary render target, read back as RGBA bytes, then dilated and
// downsampled (GIAlbedoImage.h) into the caller's buffer.
//
// The drawing itself needs meshes and the mesh-drawing path, which live
// above this library: the graphics library installs it as the meta-pass
// renderer (SetGIMetaPassRenderer). Without one nothing is drawn and the
// calls fail.
//
// Threading: main thread; the renderer records device commands and waits
// for the read-back.
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"

struct ChartIndexMap;
class EnlightenSceneMapping;
struct Hash128;

// One renderer of a system, as the meta passes draw it.
struct GIMetaObject
{
  int32_t instanceID = 0;          // a mesh renderer or a terrain
  Vector4f lightmapST{1, 1, 0, 0}; // scale and offset inside the system's lightmap
  Vector2f uvScale{1, 1};          // terrain patch scale
  Vector2f uvOffset{0, 0};         // terrain patch offset
};

// The entries of the renderers of the system `guid` (its input-system hash)
// names: each renderer's lightmap scale-offset within the system; a
// terrain chunked for the system gets its chunk's place in the grid
// (1/cx, 1/cy, column/cx, row/cy) as its texture scale-offset, and its
// lightmap scale-offset narrowed by the terrain's chunk scale-offset.
std::vector<GIMetaObject> CollectGIMetaObjects(const EnlightenSceneMapping& mapping, const Hash128& guid);

// Pass flags: the albedo pass, and which emissive kinds the emission pass draws.
enum GIMetaFlags
{
  kGIMetaAlbedo = 1,
  kGIMetaRealtimeEmission = 2,
  kGIMetaBakedEmission = 4,
};

enum class GIMetaPassKind
{
  kAlbedo,
  kEmission,
};

// Draws one pass of `objects` into a width x height target and writes its
// texels to `rgba` (width x height x 4 bytes, red first); false when no
// target could be had or the read-back failed.
using GIMetaPassRenderer = bool (*)(GIMetaPassKind kind, int width, int height,
                                    const std::vector<GIMetaObject>& objects, int flags, uint8_t* rgba);
void SetGIMetaPassRenderer(GIMetaPassRenderer renderer);

// `out` holds the result: width x height halved downsampleCount times, x 4
// bytes. The albedo pass needs a graphics device that is not the null device
// ("Error: Global Illumination requires a graphics device to render albedo.").
bool RenderGIAlbedo(int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                    int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts);
bool RenderGIEmission(int width, int height, const std::vector<GIMetaObject>& objects, uint8_t* out,
                      int downsampleCount, int dilatePasses, int flags, bool postProcess, const ChartIndexMap* charts);
