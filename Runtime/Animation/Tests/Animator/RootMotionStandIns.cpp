/*
 * Registers a component class under the name "Rigidbody" whose handler for the animator move
 * message marks the message handled and counts it.
 */
#include "Runtime/Animation/Tests/Animator/AnimatorTestSupport.h"

#include "Runtime/Objects/AnimatorMoveData.h"
#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageIdentifiers.h"

namespace animatortest
{
// Shared by all instances and not reset here, so counts carry over between tests.
int RootMotionBodyStandIn::received = 0;

void RootMotionBodyStandIn::RegisterClass()
{
    RegisterClassAfterBase<RootMotionBodyStandIn, Kyvex::Component>("Rigidbody", false);
}

void RegisterRootMotionStandInMessages()
{
    RegisterMessageCallback(
        RootMotionBodyStandIn::kClassID, kOnAnimatorMoveBuiltin,
        [](Object*, int, MessageData& data) {
            // Written through the message's pointer, so whoever owns the record sees the flag.
            static_cast<AnimatorMoveData*>(data.data.record)->handled = true;
            ++RootMotionBodyStandIn::received;
        },
        kOnAnimatorMoveBuiltin.parameterType);
}
} // namespace animatortest
