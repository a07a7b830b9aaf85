/*
 * Carries messages from any thread to script methods on the main thread. QueueScriptMessage copies
 * its texts into the shared queue; DeliverQueuedScriptMessages later finds each target object,
 * converts the value to a managed object and calls the method through SendMessageToGameObject.
 * Both sides take the queue's mutex, while the nesting counter used by the conversion has no lock
 * and relies on conversions staying on one thread.
 */
#include "Runtime/Mono/ScriptMessageQueue.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingLayout.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Player/GameObjects/GameObjectLookups.h"
#include "Runtime/Player/Transform/Transform.h"

namespace
{
constexpr int kMaximumValueNesting = 10;
// Depth of the conversion in progress, back at 0 between top-level calls. It is a plain int, so
// conversions must not run on two threads at once.
int gValueNesting = 0;

// Writes the value directly behind the object header, so T must have the size and layout of the
// value type klass stands for. Gives null if no object could be created.
template <typename T>
ScriptingObjectPtr Box(ScriptingClassPtr klass, T value)
{
    ScriptingObjectPtr boxed = ScriptingObjectNew(klass);
    if (boxed)
        *reinterpret_cast<T*>(reinterpret_cast<char*>(boxed) + kScriptingObjectHeaderSize) = value;
    return boxed;
}

ScriptingObjectPtr ConvertValue(const ScriptMessageValue& value)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    switch (value.type)
    {
    case ScriptMessageValue::kInt: return Box(common.int32, int32_t(value.intValue));
    case ScriptMessageValue::kFloat: return Box(common.floatSingle, value.floatValue);
    case ScriptMessageValue::kString:
        // Passing the length keeps zero bytes inside the text, which a C string would cut off.
        return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewLength(value.text.data(), value.text.size()));
    case ScriptMessageValue::kArray:
    {
        ScriptingArrayPtr array = ScriptingArrayNew(common.systemObject, sizeof(void*), int(value.array.size()));
        // Goes through the public function instead of calling ConvertValue, so that every nested
        // level is counted. If the array could not be created, the loop is skipped and null is
        // returned.
        for (size_t i = 0; array && i < value.array.size(); ++i)
            ScriptingArraySetObject(array, i, ScriptMessageValueToManaged(value.array[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default: return nullptr;
    }
}
}

ScriptingObjectPtr ScriptMessageValueToManaged(const ScriptMessageValue& value)
{
    // The outermost value counts as level 1, so level 10 is still converted and a value at level
    // 11 becomes null in its parent array. Every path must reach the decrement, or later
    // conversions would start too deep.
    ++gValueNesting;
    ScriptingObjectPtr result = gValueNesting > kMaximumValueNesting ? nullptr : ConvertValue(value);
    --gValueNesting;
    return result;
}

bool SendMessageToGameObject(Kyvex::GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument)
{
    if (!gameObject.IsActive() || gameObject.GetComponentCount() == 0)
        return false;
    // Taken before any script runs, because a receiver may destroy the object and the reference
    // could then no longer be read.
    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The count is read again each round, since a receiver may add or remove components.
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != kClassID_MonoBehaviour)
            continue;
        auto& behaviour = static_cast<MonoBehaviour&>(gameObject.GetComponentAtIndex(i));
        // A component without a managed instance is passed over, as there is nothing to call the
        // method on.
        ScriptingMethodPtr method = behaviour.GetInstance() ? behaviour.FindMessageMethod(methodName) : nullptr;
        if (!method)
            continue;
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        received = true;
        // Must come before the loop condition touches gameObject again; the lookup by ID does not
        // need the object to exist.
        if (!FindLoadedObject(gameObjectID))
            return true;
    }
    return received;
}

// As the queue is never deleted, its mutex stays valid for threads that still run while static
// objects are destroyed at exit.
ScriptMessageQueue& GetScriptMessageQueue()
{
    static ScriptMessageQueue* queue = new ScriptMessageQueue;  // lives for the whole process
    return *queue;
}

void DeliverQueuedScriptMessages(ScriptMessageQueue& queue)
{
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    // A receiver on the main thread may queue (and so grow the vector) while
    // its message is being sent: each message is moved out first, and the
    // size is read again on every round so such messages go out in this step.
    for (size_t i = 0; i < queue.messages.size(); ++i)
    {
        const QueuedScriptMessage message = std::move(queue.messages[i]);
        Transform* transform = FindGameObjectWithPath(message.objectName);
        if (!transform || !transform->GetGameObject())
        {
            ConsolePrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
            continue;
        }
        // The value is converted once, so all receivers get the same managed object. False also
        // covers an inactive object and one without components.
        if (!SendMessageToGameObject(*transform->GetGameObject(), message.methodName.c_str(),
                                     ScriptMessageValueToManaged(message.value)))
            ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n",
                          message.objectName.c_str(), message.methodName.c_str());
    }
    // Still under the lock, so no message from another thread can arrive between the last size
    // check and this call and be lost.
    queue.messages.clear();
}

extern "C" void QueueScriptMessage(const char* objectName, const char* methodName, const char* argument)
{
    QueuedScriptMessage message;
    message.objectName = objectName ? objectName : "";
    message.methodName = methodName ? methodName : "";
    message.value.type = ScriptMessageValue::kString;
    // ConvertValue reads only the text of a kString value, so these two numbers do not reach the
    // script.
    message.value.intValue = -1;
    message.value.floatValue = -1.0f;
    message.value.text = argument ? argument : "";
    ScriptMessageQueue& queue = GetScriptMessageQueue();
    // Locked only after the texts are copied, which keeps the time under the mutex short.
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    queue.messages.push_back(std::move(message));
}
