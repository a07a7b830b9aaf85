/*
 * Maps built-in shader parameter names to their indices and back. The constant tables define the
 * numbering: a name's position is its index, and the alias tables add second names for existing
 * positions. BuildBuiltinParamNameIndex merges both into one list per kind, which the Find
 * functions search through the shared gIndex pointer, so they answer false before the build and
 * after the destroy. The Get functions read the tables directly and need no index.
 */
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"

namespace
{

// A name with the index it stands for, used both for the alias tables and for the entries of the
// lookup lists. The name pointer is borrowed from a string literal, so copying an entry is cheap
// and nothing frees it.
struct BuiltinParamAlias
{
  const char* name;
  int index;
};

const char* const kPerObjectMatrixNames[] = {
  "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "_World2Object",
  "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
};

const char* const kMatrixNames[] = {
  "kyvex_MatrixV", "glstate_matrix_projection", "kyvex_MatrixVP", "_WorldToCamera", "_CameraToWorld",
  "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3", "kyvex_LightmapMatrix",
  "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix", "_LightMatrix0",
  "kyvex_CameraProjection", "kyvex_CameraInvProjection",
};

// Indices refer to positions in kMatrixNames, where _World2Shadow is 5. The plain name and the one
// ending in 0 both lead to that same matrix.
const BuiltinParamAlias kMatrixAliases[] = {
  {"kyvex_World2Shadow", 5},
  {"kyvex_World2Shadow0", 5},
  {"kyvex_World2Shadow1", 6},
  {"kyvex_World2Shadow2", 7},
  {"kyvex_World2Shadow3", 8},
};

// The order must agree with the index constants in BuiltinShaderParamValues.h:
// kyvex_LightPosition0 sits at 8, _ProjectionParams at 38, kyvex_LODFade at 60 and
// kyvex_CameraWorldClipPlanes0 at 89. Inserting a name in the middle shifts every later index.
const char* const kVectorNames[] = {
  "kyvex_LightColor0", "kyvex_LightColor1", "kyvex_LightColor2", "kyvex_LightColor3", "kyvex_LightColor4",
  "kyvex_LightColor5", "kyvex_LightColor6", "kyvex_LightColor7", "kyvex_LightPosition0",
  "kyvex_LightPosition1", "kyvex_LightPosition2", "kyvex_LightPosition3", "kyvex_LightPosition4",
  "kyvex_LightPosition5", "kyvex_LightPosition6", "kyvex_LightPosition7", "kyvex_SpotDirection0",
  "kyvex_SpotDirection1", "kyvex_SpotDirection2", "kyvex_SpotDirection3", "kyvex_SpotDirection4",
  "kyvex_SpotDirection5", "kyvex_SpotDirection6", "kyvex_SpotDirection7", "kyvex_LightAtten0",
  "kyvex_LightAtten1", "kyvex_LightAtten2", "kyvex_LightAtten3", "kyvex_LightAtten4", "kyvex_LightAtten5",
  "kyvex_LightAtten6", "kyvex_LightAtten7", "kyvex_VertexLightParams", "glstate_lightmodel_ambient",
  "_WorldSpaceLightPos0", "_LightColor0", "_WorldSpaceCameraPos", "kyvex_WorldTransformParams",
  "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "kyvex_OrthoParams", "_LightPositionRange",
  "kyvex_Ambient", "kyvex_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
  "_ShadowOffsets3", "_LightShadowData", "kyvex_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
  "kyvex_ShadowSplitSpheres0", "kyvex_ShadowSplitSpheres1", "kyvex_ShadowSplitSpheres2",
  "kyvex_ShadowSplitSpheres3", "kyvex_ShadowSplitSqRadii", "kyvex_ShadowCascadeScales",
  "kyvex_ShadowFadeCenterAndType", "kyvex_LODFade", "kyvex_LightmapST", "kyvex_DynamicLightmapST",
  "kyvex_SHAr", "kyvex_SHAg", "kyvex_SHAb", "kyvex_SHBr", "kyvex_SHBg", "kyvex_SHBb", "kyvex_SHC", "_Time",
  "_SinTime", "_CosTime", "_PiTime", "kyvex_DeltaTime", "kyvex_4LightPosX0", "kyvex_4LightPosY0",
  "kyvex_4LightPosZ0", "kyvex_4LightAtten0", "kyvex_FogStart", "kyvex_FogEnd", "kyvex_FogDensity",
  "kyvex_FogColor", "kyvex_FogParams", "kyvex_ColorSpaceGrey", "kyvex_ColorSpaceDouble",
  "kyvex_ColorSpaceLuminance", "kyvex_LightGammaCorrectionConsts", "kyvex_NPOTScale",
  "kyvex_CameraWorldClipPlanes0", "kyvex_CameraWorldClipPlanes1", "kyvex_CameraWorldClipPlanes2",
  "kyvex_CameraWorldClipPlanes3", "kyvex_CameraWorldClipPlanes4", "kyvex_CameraWorldClipPlanes5",
  "kyvex_AmbientSky", "kyvex_AmbientEquator", "kyvex_AmbientGround", "kyvex_ColorSpaceDielectricSpec",
  "_PlanarReflection0", "_PlanarReflection1", "_PlanarReflection2", "_PlanarReflectionTangent0",
  "_PlanarReflectionTangent1", "_PlanarReflectionTangent2", "_PlanarReflectionBiTangent0",
  "_PlanarReflectionBiTangent1", "_PlanarReflectionBiTangent2", "kyvex_SpecCube0_HDR",
  "kyvex_SpecCube0_BoxMax", "kyvex_SpecCube0_BoxMin", "kyvex_SpecCube0_ProbePosition", "kyvex_SpecCube1_HDR",
  "kyvex_SpecCube1_BoxMax", "kyvex_SpecCube1_BoxMin", "kyvex_SpecCube1_ProbePosition",
};

// Only the first four of the eight lights have aliases. Each group starts at its block in
// kVectorNames: colors at 0, positions at 8, spot directions at 16, attenuations at 24. So
// glstate_light2_position is 8 + 2 = 10.
const BuiltinParamAlias kVectorAliases[] = {
  {"glstate_light0_diffuse", 0},
  {"glstate_light1_diffuse", 1},
  {"glstate_light2_diffuse", 2},
  {"glstate_light3_diffuse", 3},
  {"glstate_light0_position", 8},
  {"glstate_light1_position", 9},
  {"glstate_light2_position", 10},
  {"glstate_light3_position", 11},
  {"glstate_light0_attenuation", 24},
  {"glstate_light1_attenuation", 25},
  {"glstate_light2_attenuation", 26},
  {"glstate_light3_attenuation", 27},
  {"glstate_light0_spotDirection", 16},
  {"glstate_light1_spotDirection", 17},
  {"glstate_light2_spotDirection", 18},
  {"glstate_light3_spotDirection", 19},
};

// Both spellings of gray are entries of their own, not aliases: "gray" is 3 and "grey" is 4, so
// each has its own slot in the value table.
const char* const kTexEnvNames[] = {
  "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "blackCube", "lightmap",
  "kyvex_Lightmap", "kyvex_LightmapInd", "kyvex_DynamicLightmap", "kyvex_DynamicDirectionality",
  "kyvex_DynamicNormal", "_DitherMaskLOD", "_DitherMaskLOD2D", "kyvex_RandomRotation16",
  "kyvex_NHxRoughness", "kyvex_SpecCube0", "kyvex_SpecCube1", "_PlanarReflectionTex0",
  "_PlanarReflectionTex1", "_PlanarReflectionTex2",
};

// These catch a name added or dropped without its count, which also sizes the value arrays. They
// can't catch two names swapped, which would silently exchange the parameters.
static_assert(std::size(kPerObjectMatrixNames) == kBuiltinPerObjectMatrixCount);
static_assert(std::size(kMatrixNames) == kBuiltinMatrixCount);
static_assert(std::size(kVectorNames) == kBuiltinVectorCount);
static_assert(std::size(kTexEnvNames) == kBuiltinTexEnvCount);

using NameIndexList = std::vector<BuiltinParamAlias>;

// One list per kind, because indices are only unique within a kind: index 0 is a different
// parameter in each of the four.
struct BuiltinParamNameIndex
{
  NameIndexList perObjectMatrices;
  NameIndexList vectors;
  NameIndexList matrices;
  NameIndexList texEnvs;
};

// Owned here; null means not built, and every lookup tests for that.
BuiltinParamNameIndex* gIndex = nullptr;

// N is deduced from the array, so the loop covers exactly the table and the position becomes the
// stored index.
template <size_t N>
void AddTable(NameIndexList& list, const char* const (&names)[N])
{
  for (size_t i = 0; i < N; ++i)
    list.push_back({names[i], static_cast<int>(i)});
}

// Alias entries carry their index already, so they are copied unchanged, whatever place they take
// in the list.
template <size_t N>
void AddAliases(NameIndexList& list, const BuiltinParamAlias (&aliases)[N])
{
  list.insert(list.end(), std::begin(aliases), std::end(aliases));
}

// Orders by strcmp, hence by bytes and with case counting. The index travels inside the entry, so
// sorting doesn't disturb the numbering.
void SortByName(NameIndexList& list)
{
  std::sort(list.begin(), list.end(),
            [](const BuiltinParamAlias& a, const BuiltinParamAlias& b) { return std::strcmp(a.name, b.name) < 0; });
}

// Returns the first entry whose name matches exactly. A null list or null name counts as not
// found, and `index` then keeps the caller's value.
bool FindIn(const NameIndexList* list, const char* name, int& index)
{
  if (list == nullptr || name == nullptr)
    return false;
  for (const BuiltinParamAlias& entry : *list)
  {
    if (std::strcmp(entry.name, name) == 0)
    {
      index = entry.index;
      return true;
    }
  }
  return false;
}

// The reverse direction, bounds-checked at both ends: for the six per-object matrices, 5 gives the
// last name, while 6 and -1 give null.
template <size_t N>
const char* NameAt(const char* const (&names)[N], int index)
{
  return index >= 0 && static_cast<size_t>(index) < N ? names[index] : nullptr;
}

} // namespace

// A repeated call returns at once, so the lists never receive their entries twice. Sorting comes
// last because tables and aliases are appended to the same list.
void BuildBuiltinParamNameIndex()
{
  if (gIndex != nullptr)
    return;
  gIndex = new BuiltinParamNameIndex();
  AddTable(gIndex->perObjectMatrices, kPerObjectMatrixNames);
  AddTable(gIndex->vectors, kVectorNames);
  AddAliases(gIndex->vectors, kVectorAliases);
  AddTable(gIndex->matrices, kMatrixNames);
  AddAliases(gIndex->matrices, kMatrixAliases);
  AddTable(gIndex->texEnvs, kTexEnvNames);
  for (NameIndexList* list : {&gIndex->perObjectMatrices, &gIndex->vectors, &gIndex->matrices, &gIndex->texEnvs})
    SortByName(*list);
}

void DestroyBuiltinParamNameIndex()
{
  // Deleting null is harmless, so calling this twice or without a build is fine. The reset
  // afterwards makes lookups fail cleanly instead of reading freed lists, and allows a new build.
  delete gIndex;
  gIndex = nullptr;
}

bool FindBuiltinPerObjectMatrix(const char* name, int& index)
{
  // Without an index this passes a null list, which FindIn answers with false; the other three
  // lookups do the same.
  return FindIn(gIndex != nullptr ? &gIndex->perObjectMatrices : nullptr, name, index);
}

bool FindBuiltinVector(const char* name, int& index)
{
  return FindIn(gIndex != nullptr ? &gIndex->vectors : nullptr, name, index);
}

bool FindBuiltinMatrix(const char* name, int& index)
{
  return FindIn(gIndex != nullptr ? &gIndex->matrices : nullptr, name, index);
}

bool FindBuiltinTexEnv(const char* name, int& index)
{
  return FindIn(gIndex != nullptr ? &gIndex->texEnvs : nullptr, name, index);
}

// A round trip through an alias yields the table name: kyvex_World2Shadow finds matrix 5, and 5
// gives back _World2Shadow.
const char* GetBuiltinPerObjectMatrixName(int index) { return NameAt(kPerObjectMatrixNames, index); }
const char* GetBuiltinMatrixName(int index) { return NameAt(kMatrixNames, index); }
const char* GetBuiltinVectorName(int index) { return NameAt(kVectorNames, index); }
const char* GetBuiltinTexEnvName(int index) { return NameAt(kTexEnvNames, index); }

// Depends on the lookup index being built; before that every name is refused. On false, no entry
// has been touched, so the caller can treat the name as an ordinary parameter. "_Object2World"
// fills entries[2], and a second call with the same name overwrites it.
bool SetBuiltinPerObjectMatrixParam(BuiltinMatrixParam entries[kBuiltinPerObjectMatrixCount], const char* name,
                                    int index, int rows, int columns, int32_t constantBuffer)
{
  int matrix = -1;
  if (!FindBuiltinPerObjectMatrix(name, matrix))
    return false;
  // Rows and columns are narrowed to 16 bits, so they must fit that range.
  entries[matrix] = {index, static_cast<int16_t>(rows), static_cast<int16_t>(columns), constantBuffer};
  return true;
}
