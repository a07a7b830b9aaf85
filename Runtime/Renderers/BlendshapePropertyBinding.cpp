/*
 * Translates between the forms that name one blend-shape weight: curve attribute text, hash of the
 * channel name, channel index, and serialized array path. GenerateBinding turns the text into the
 * hash without needing a target; BindValue then looks that hash up in one renderer's mesh, so
 * later reads and writes go straight to an index. The path methods convert between the array
 * element and these names.
 */
#include "Runtime/Renderers/BlendshapePropertyBinding.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
constexpr const char* kCurvePrefix = "blendShape.";
constexpr const char* kWeightPathPrefix = "m_BlendShapeWeights.Array.data[";

BlendshapePropertyBinding* gBinding = nullptr;

// Unchecked cast: the curve's target must be a SkinnedMeshRenderer, the class this binding is
// registered for.
SkinnedMeshRenderer& RendererOf(const AnimationBoundCurve& curve)
{
    return *static_cast<SkinnedMeshRenderer*>(curve.target);
}
} // namespace

float BlendshapePropertyBinding::GetFloatValue(const AnimationBoundCurve& curve) const
{
    return RendererOf(curve).GetBlendShapeWeight(curve.attribute);
}

void BlendshapePropertyBinding::SetFloatValue(const AnimationBoundCurve& curve, float value) const
{
    RendererOf(curve).SetBlendShapeWeight(curve.attribute, value);
}

bool BlendshapePropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference,
                                                uint32_t& outAttribute) const
{
    const size_t prefix = std::strlen(kCurvePrefix);
    if (isObjectReference || std::strncmp(attribute, kCurvePrefix, prefix) != 0)
        return false;
    // Only the text after the prefix is hashed: "blendShape.Smile" gives the CRC-32 of "Smile".
    outAttribute = CRC32OfText(attribute + prefix);
    return true;
}

int BlendshapePropertyBinding::BindValue(Object& target, uint32_t attribute, uint32_t& outBound) const
{
    Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetSharedMesh();
    // A missing mesh and an unknown hash end alike: -1 is returned and outBound stays unwritten.
    const int channel = mesh != nullptr ? mesh->GetBlendShapeData().GetChannelIndexByHash(attribute) : -1;
    if (channel < 0)
        return -1;
    outBound = uint32_t(channel);
    return kFloatValueType;
}

std::string BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const
{
    const size_t prefix = std::strlen(kWeightPathPrefix);
    if (std::strncmp(path, kWeightPathPrefix, prefix) != 0 || !target.IsDerivedFromClassID(SkinnedMeshRenderer::kClassID))
        return {};
    char* end = nullptr;
    // strtol reports overflow through errno, which it never clears itself; an end pointer that has
    // not moved means no digit was read.
    errno = 0;
    const long index = std::strtol(path + prefix, &end, 10);
    if (end == path + prefix || errno != 0 || index < 0)
        return {};
    const auto& renderer = static_cast<SkinnedMeshRenderer&>(target);
    Mesh* mesh = renderer.GetSharedMesh();
    if (mesh == nullptr || static_cast<unsigned long>(index) >= renderer.GetBlendShapeChannelCount())
        return {};
    return kCurvePrefix + mesh->GetBlendShapeData().GetChannelName(int(index));
}

std::string BlendshapePropertyBinding::CurveAttributeToSerializedPath(const AnimationBoundCurve& curve) const
{
    // On a bound curve the attribute is the channel index, not the hash: 3 gives
    // "m_BlendShapeWeights.Array.data[3]".
    return kWeightPathPrefix + std::to_string(curve.attribute) + "]";
}

void RegisterBlendshapePropertyBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || gBinding != nullptr)
        return;
    gBinding = new BlendshapePropertyBinding;
    animation->RegisterAnimationBinding(SkinnedMeshRenderer::kClassID, kBlendShapeBinding, gBinding);
}

void CleanupBlendshapePropertyBinding()
{
    delete gBinding;
    // Cleared so that a later registration can make a new instance.
    gBinding = nullptr;
}
