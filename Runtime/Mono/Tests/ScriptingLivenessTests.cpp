/*
 * Checks the search for engine objects that managed code can still reach. A state is begun with a
 * base class and a callback, walks from static fields or from a given root add to it, and
 * finalizing comes last. The callback receives the found objects in arrays. The tests count them
 * in a map, which shows missed objects as well as repeated reports.
 */
#include <gtest/gtest.h>

#include <map>

#include "Runtime/Mono/ScriptingLiveness.h"
#include "Runtime/Mono/ScriptingMetadata.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingThreads.h"
#include "Runtime/Mono/Tests/ScriptingTestHost.h"

namespace
{
// Can be called more than once with partial batches, so it adds to the map instead of replacing
// it; a count above 1 means an object was reported twice. userData has to point to exactly this
// map type.
void CountReached(ScriptingObjectPtr* objects, size_t count, void* userData)
{
    auto& reached = *static_cast<std::map<ScriptingObjectPtr, int>*>(userData);
    for (size_t i = 0; i < count; ++i)
        ++reached[objects[i]];
}
}

TEST(ScriptingLiveness, ReachesEngineObjectsThroughStaticsCyclesAndStructArrays)
{
    ScriptingClassPtr engineObject = ScriptingFindClass("", "KyvexEngine", "Object");
    ScriptingClassPtr texture = TestClass("Texture");
    ScriptingObjectPtr objects[8];
    for (ScriptingObjectPtr& object : objects)
        object = ScriptingObjectNew(texture);
    ScriptingArrayPtr array = ScriptingArrayFromObjects(objects, 8, engineObject);
    // The handle on the array keeps all eight objects alive, so a missing report means not
    // reached, not collected.
    ScriptingGCHandle keepArray = ScriptingGCHandleNew(array);
    ScriptingObjectPtr root = CallStatic("Graph", "Build", {array});
    ScriptingGCHandle keepRoot = ScriptingGCHandleNew(root);

    std::map<ScriptingObjectPtr, int> reached;
    ScriptingLivenessState* state = ScriptingLivenessBeginCalculation(engineObject, 16, CountReached, &reached);
    ScriptingLivenessCalculateFromStatics(state);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reached[objects[i]], 1) << "static path " << i;
    // count is used here because [] would insert an entry for a missing object, and the later
    // check that object 7 is absent would then fail.
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(reached.count(objects[i]), 0u) << "not yet " << i;

    ScriptingLivenessCalculateFromRoot(root, state);
    ScriptingLivenessCalculateFromRoot(root, state);  // a second root path reports nothing twice
    ScriptingLivenessFinalize(state);
    // Objects 0 to 2 came from the statics and 3 to 6 from the root; each is counted once although
    // the root is walked twice. Object 7 was handed to Build too, but neither path leads to it.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(reached[objects[i]], 1) << "object " << i;
    EXPECT_EQ(reached.count(objects[7]), 0u);
    for (const auto& [object, count] : reached)
        EXPECT_TRUE(ScriptingClassIsSubclassOf(ScriptingObjectGetClass(object), engineObject));

    CallStatic("Graph", "Clear");
    ScriptingGCHandleFree(keepRoot);
    ScriptingGCHandleFree(keepArray);
}

TEST(ScriptingLiveness, LargeGraphsArriveInBatches)
{
    ScriptingClassPtr engineObject = ScriptingFindClass("", "KyvexEngine", "Object");
    // The collector does not see this vector's storage: each object is held
    // by a handle until the array holds them all.
    std::vector<ScriptingObjectPtr> objects(1000);
    std::vector<ScriptingGCHandle> keep;
    for (ScriptingObjectPtr& object : objects)
    {
        object = ScriptingObjectNew(TestClass("Texture"));
        keep.push_back(ScriptingGCHandleNew(object));
    }
    ScriptingArrayPtr array = ScriptingArrayFromObjects(objects.data(), objects.size(), engineObject);
    ScriptingGCHandle keepArray = ScriptingGCHandleNew(array);
    for (ScriptingGCHandle handle : keep)
        ScriptingGCHandleFree(handle);

    std::map<ScriptingObjectPtr, int> reached;
    ScriptingLivenessState* state = ScriptingLivenessBeginCalculation(engineObject, objects.size(), CountReached, &reached);
    ScriptingLivenessCalculateFromRoot(array, state);
    ScriptingLivenessFinalize(state);
    // The map has 1000 distinct entries, so the array itself is not reported: it is the root but
    // does not derive from the engine class.
    EXPECT_EQ(reached.size(), objects.size());
    ScriptingGCHandleFree(keepArray);
}
