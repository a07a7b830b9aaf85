#pragma once
// A component standing in for a script that handles the Animator's
// messages: it reports the supported-messages bits it is given and records
// each "OnAnimatorIK" (with its layer index), "OnAnimatorMove" and
// "OnTransformChanged" (with its change bits) its game object receives, one
// line each: "OnAnimatorIK 1", "OnAnimatorMove"; and then runs `onMessage`
// with the line when set (what the script does).
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Objects/Component.h"
#include "Runtime/Objects/GameObject.h"

class AnimatorMessageRecorder : public Kyvex::Component
{
public:
    static constexpr int kClassID = 317;  // a test class ID no engine class uses
    using Kyvex::Component::Component;
    int GetClassID() const override { return kClassID; }
    // Into the class registry, before it is initialised.
    static void RegisterClass();
    // Into the message handler, before the forwarders are built.
    static void RegisterHandlers();
    unsigned GetSupportedMessages() override { return bits; }
    // The recorder on the game object (added when missing), reporting `bits`.
    static AnimatorMessageRecorder& On(Kyvex::GameObject& gameObject, unsigned bits);

    unsigned bits = 0;
    std::vector<std::string>* lines = nullptr;  // where the lines go; own lines when null
    std::vector<std::string> ownLines;
    std::function<void(const std::string& line)> onMessage;
};
