#pragma once
// Shared by the animation tests: a type tree node by name, the engine log
// recorded (console quiet), a job scheduler with a given number of workers
// for one test, and a time manager in its manager slot driven by a manual
// host clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Serialize/Tests/SerializeTestSupport.h"

#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/Objects/Managers/TimeManager.h"
#include "Runtime/Serialize/TypeTree/TypeTree.h"

// An object made by class ID for one test, deleted as a single object.
struct TestObjectDeleter
{
    void operator()(Object* object) const { DeleteSingleObject(object); }
};
template<class T>
using TestObjectPtr = std::unique_ptr<T, TestObjectDeleter>;
template<class T>
TestObjectPtr<T> MakeTestObject(int classID)
{
    return TestObjectPtr<T>(static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject)));
}

// The object's stored form from its own Transfer (swapped with kSwap).
template<bool kSwap, class T>
std::vector<UInt8> WriteObjectBytes(T& object)
{
    std::vector<UInt8> bytes;
    MemoryCacheWriter writer(bytes);
    StreamWriteTransferT<kSwap> transfer(kSwap ? UInt32(kSwapEndianess) : 0u);
    transfer.SetupWrite(writer);
    object.Transfer(transfer);
    transfer.CompleteWriting();
    return bytes;
}

// The index of the first node of the tree named `name`, -1 when none.
int FindNode(const TypeTree& tree, const char* name);

class AnimationLog
{
public:
    struct Entry
    {
        std::string text;
        LogType type;
    };
    AnimationLog();
    ~AnimationLog();
    AnimationLog(const AnimationLog&) = delete;
    AnimationLog& operator=(const AnimationLog&) = delete;
    std::vector<Entry> Entries() const;
    // The texts of the entries of `type`.
    std::vector<std::string> Texts(LogType type = kLogTypeError) const;
    void Clear();
};

class WorkerScope
{
public:
    explicit WorkerScope(int workers);
    ~WorkerScope();
};

// A time manager whose frame clock advances by exactly what Tick is given
// (times the time scale); fixed step 0.02 s.
class ManualClock
{
public:
    ManualClock();
    ~ManualClock();
    // One frame of `seconds` of real time: the frame clock's update.
    void Tick(double seconds);
    // The fixed steps the frame owes, each given to `step` while it is the active clock.
    template<class Step>
    void StepFixed(Step step)
    {
        while (m_Time.StepFixedTime())
            step();
    }
    TimeManager& Time() { return m_Time; }

private:
    TimeManager m_Time;
};

// One player-loop frame of `seconds` as the director runs it: the frame
// clock, each fixed step's stages 0 and 1 (then `afterFixedStep`), stages
// 2, 3 and 4.
template<class AfterFixedStep>
void RunDirectorFrame(ManualClock& clock, double seconds, AfterFixedStep afterFixedStep)
{
    clock.Tick(seconds);
    DirectorManager& director = GetDirectorManager();
    director.PrepareFixedFrame();
    clock.StepFixed([&] {
        director.PrepareFixedStep();
        director.ExecuteStage(0);
        director.ExecuteStage(1);
        afterFixedStep();
    });
    for (int stage : {2, 3, 4})
        director.ExecuteStage(stage);
}
inline void RunDirectorFrame(ManualClock& clock, double seconds)
{
    RunDirectorFrame(clock, seconds, [] {});
}
