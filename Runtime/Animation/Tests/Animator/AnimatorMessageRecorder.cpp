/*
 * Turns the messages a game object receives into text lines that a test can compare. One callback,
 * registered for three messages, formats each and appends it to a list, then runs an optional
 * hook; a static function attaches the recorder or reuses the one present.
 */
#include "Runtime/Animation/Tests/Animator/AnimatorMessageRecorder.h"

#include "Runtime/Objects/ClassRegistration.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/GameObjects/GameObjectUtility.h"

namespace animatormessagerecorder
{
void Record(Object* receiver, int messageID, MessageData& data)
{
    auto& recorder = *static_cast<AnimatorMessageRecorder*>(receiver);
    std::string line = GetMessageHandler().GetMessageName(messageID);
    // An integer parameter follows the name after a space, so a value of 2 ends the line in " 2";
    // other parameter types leave the name alone.
    if (data.type == kMessageParameterInt)
        line += " " + std::to_string(data.data.intValue);
    (recorder.lines != nullptr ? *recorder.lines : recorder.ownLines).push_back(line);
    // Runs after the line is stored, so the hook already finds it in the list.
    if (recorder.onMessage)
        recorder.onMessage(line);
}
} // namespace animatormessagerecorder

void AnimatorMessageRecorder::RegisterClass()
{
    RegisterClassAfterBase<AnimatorMessageRecorder, Kyvex::Component>("AnimatorMessageRecorder", false);
}

void AnimatorMessageRecorder::RegisterHandlers()
{
    for (const MessageIdentifier* message : {&kOnAnimatorIK, &kOnAnimatorMove, &kOnTransformChanged})
        RegisterMessageCallback(kClassID, *message, &animatormessagerecorder::Record, message->parameterType);
}

AnimatorMessageRecorder& AnimatorMessageRecorder::On(Kyvex::GameObject& gameObject, unsigned bits)
{
    auto* recorder = static_cast<AnimatorMessageRecorder*>(gameObject.QueryComponentExact(kClassID));
    if (recorder == nullptr)
        recorder = static_cast<AnimatorMessageRecorder*>(AddComponentUnchecked(gameObject, kClassID, nullptr, nullptr));
    // A reused recorder has its bits replaced, not merged, and they are set before the game object
    // updates its supported messages.
    recorder->bits = bits;
    gameObject.UpdateSupportedMessages();
    return *recorder;
}
