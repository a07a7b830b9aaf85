/*
 * Builds the key that loops compare between draws and applies the device state that belongs to the
 * object itself. PassStateRun joins the two: only a changed key ends the batch and sets that state
 * again.
 */
#include "Runtime/Camera/RenderLoops/ObjectPassState.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Lighting/BaseRenderer.h"

PassStateKey ObjectPassStateKey(const RenderObjectData& object, uint16_t passField)
{
    PassStateKey key;
    key.material = object.material;
    key.shader = object.shader;
    const ShaderPropertyBlock* custom = object.visibleNode->renderer->GetCustomProperties();
    key.propertiesHash = custom != nullptr ? const_cast<ShaderPropertyBlock*>(custom)->ComputeHash() : 0;
    key.passField = passField;
    key.lightmapIndices = object.lightmapIndices;
    key.lodFade = object.visibleNode->lodFade;
    return key;
}

void ApplyObjectDrawState(GfxDevice& device, ShaderKeywordSet& keywords, const RenderObjectData& object)
{
    SetupLODFade(device, keywords, object.visibleNode->lodFade);
    // Read from the object's own passField, so a key built with a replaced passField must carry
    // the same bit, or a mirrored object could join an unmirrored run.
    SetWorldTransformSign(device, (object.passField & kOddNegativeScaleBit) != 0);
}

bool PassStateRun::Begin(BatchRenderer& batches, ShaderKeywordSet& keywords, const PassStateKey& key,
                         const RenderObjectData& object)
{
    if (havePrevious && !PassStateKey::Differs(key, previous))
        return false;
    // Objects already batched need the old state, so they are drawn before it changes.
    batches.Flush();
    previous = key;
    havePrevious = true;
    ApplyObjectDrawState(batches.GetDevice(), keywords, object);
    return true;
}
