#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/Transform/Transform.h"

namespace animatortest
{
std::optional<Vector3f> RootMotionScriptStandIn::moveTo;
int RootMotionBodyStandIn::received = 0;

void RootMotionScriptStandIn::RegisterClass()
{
    RegisterClassAfterBase<RootMotionScriptStandIn, Behaviour>("MonoBehaviour", false);
}

void RootMotionBodyStandIn::RegisterClass()
{
    RegisterClassAfterBase<RootMotionBodyStandIn, Kyvex::Component>("Rigidbody", false);
}

void RegisterRootMotionStandInMessages()
{
    RegisterMessageCallback(
        RootMotionScriptStandIn::kClassID, kOnAnimatorMove,
        [](Object* receiver, int, MessageData&) {
            if (RootMotionScriptStandIn::moveTo)
                static_cast<Kyvex::Component*>(receiver)->GetGameObject()->QueryComponent<Transform>()->SetPosition(
                    *RootMotionScriptStandIn::moveTo);
        },
        0);
    RegisterMessageCallback(
        RootMotionBodyStandIn::kClassID, kOnAnimatorMoveBuiltin,
        [](Object*, int, MessageData& data) {
            static_cast<AnimatorMoveData*>(data.data.record)->handled = true;
            ++RootMotionBodyStandIn::received;
        },
        kOnAnimatorMoveBuiltin.parameterType);
}
} // namespace animatortest
