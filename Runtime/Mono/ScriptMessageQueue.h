#pragma once
// ScriptMessageQueue: messages that native plug-ins (and any other thread)
// send to scripts by naming a game object, a method and one value. They are
// queued in arrival order and delivered once per frame on the main thread,
// by sending the method to every script component of the named object
// (SendMessageToGameObject, which GameObject.SendMessage uses too).
//
// Threading: QueueScriptMessage may be called from any thread; it appends
// under the queue's recursive mutex. Delivery holds that mutex for the whole
// step, so a plug-in thread that queues during delivery waits until the step
// ends; the main thread may queue during delivery (the message is delivered
// in the same step). Consequence: a script that, during delivery, waits
// synchronously for a plug-in thread which is itself queuing a message
// deadlocks; scripts must not block on plug-in threads from a message.
// The queue is created on first use, which must happen on the main thread
// or before plug-in threads start (GetScriptMessageQueue at start-up).
// Ownership: messages own deep copies of their texts and values.
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Foundation/Types/ScriptingTypes.h"

namespace Kyvex
{
class GameObject;
}

// One queued value: nothing, an int, a float, a text or an array of values.
struct ScriptMessageValue
{
    enum Type { kNone = 1, kInt = 2, kFloat = 3, kString = 4, kArray = 5 };
    int type = kNone;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string text;                        // kString: the bytes (may hold zeros)
    std::vector<ScriptMessageValue> array;   // kArray: the elements, nested to any depth
};

struct QueuedScriptMessage
{
    std::string objectName;  // a name or "/"-separated path; a leading "/" means a root object
    std::string methodName;
    ScriptMessageValue value;
};

struct ScriptMessageQueue
{
    std::recursive_mutex mutex;
    std::vector<QueuedScriptMessage> messages;  // arrival order
};

ScriptMessageQueue& GetScriptMessageQueue();
// The player-loop step: sends every queued message, then empties the queue.
void DeliverQueuedScriptMessages(ScriptMessageQueue& queue);
// The value as a managed object: boxed Int32 or Single, string, object[];
// null for none and below 10 levels of nesting.
ScriptingObjectPtr ScriptMessageValueToManaged(const ScriptMessageValue& value);
// Calls the method on every script component of an active game object that
// has it (disabled ones too); true when any had it. Stops after a receiver
// that destroyed the game object.
bool SendMessageToGameObject(Kyvex::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);

// The plug-in entry: UTF-8 texts, copied; a null pointer is an empty text.
extern "C" __attribute__((visibility("default"))) void QueueScriptMessage(const char* objectName,
                                                                          const char* methodName,
                                                                          const char* argument);
