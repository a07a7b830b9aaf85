/*
 * Tells the transfer system, one function per constant type, which stored field names now go by
 * another name.
 */
#include "Runtime/Animation/Runtime/ConstantRenames.h"

#include "Runtime/Serialize/Transfer/FieldRenames.h"

namespace torvane
{
void RegisterAvatarConstantRenames()
{
    // Arguments run type, older name, current name; the current one is the string the type's
    // Transfer passes.
    RegisterFieldRename("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterFieldRename("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
}

void RegisterControllerConstantRenames()
{
    RegisterFieldRename("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterFieldRename("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
}

void RegisterStateConstantRename()
{
    RegisterFieldRename("StateConstant", "m_ID", "m_PathID");
}
} // namespace torvane
