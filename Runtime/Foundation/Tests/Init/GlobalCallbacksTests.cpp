#include <gtest/gtest.h>

#include <string>

#include "Runtime/Foundation/Init/GlobalCallbacks.h"

namespace
{
std::string gAfterCullingCalls;
void FirstAfterCulling(IndexList*, const SceneNodeList*) { gAfterCullingCalls += "1"; }
void SecondAfterCulling(IndexList*, const SceneNodeList*) { gAfterCullingCalls += "2"; }
void ThirdAfterCulling(IndexList*, const SceneNodeList*) { gAfterCullingCalls += "3"; }
void ListenToDeviceEvents() { gAfterCullingCalls += "x"; }
} // namespace

// The after-culling list runs its functions in registration order; taking
// one out keeps the order of the rest; the record is one for the process.
TEST(GlobalCallbacks, ListsRunInRegistrationOrderAndRemovalKeepsTheRest)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    EXPECT_EQ(&callbacks, &GlobalCallbacks::Get());
    auto& afterCulling = callbacks.afterCulling;
    const uint32_t before = afterCulling.GetCount(); // the renderer scene's own, when linked in
    afterCulling.Register(FirstAfterCulling);
    afterCulling.Register(SecondAfterCulling);
    afterCulling.Register(ThirdAfterCulling);
    const struct
    {
        void (*remove)(IndexList*, const SceneNodeList*);
        const char* calls;
    } steps[] = {{nullptr, "123"}, {SecondAfterCulling, "13"}, {SecondAfterCulling, "13"}, {FirstAfterCulling, "3"}, {ThirdAfterCulling, ""}};
    for (const auto& step : steps)
    {
        if (step.remove != nullptr)
            afterCulling.Unregister(step.remove);
        gAfterCullingCalls.clear();
        for (uint32_t i = before; i < afterCulling.GetCount(); ++i)
            afterCulling[i](nullptr, nullptr);
        EXPECT_EQ(gAfterCullingCalls, step.calls);
    }
    EXPECT_EQ(afterCulling.GetCount(), before);
}

// Every numbered list exists: the untyped ones run through their number,
// and the per-renderer-type lists follow list 23.
TEST(GlobalCallbacks, TheRecordHoldsThirtySixLists)
{
    EXPECT_EQ(GlobalCallbacks::kListCount, 36);
    EXPECT_EQ(GlobalCallbacks::kFirstRendererTypeList + GlobalCallbacks::kRendererTypeCount, 35);
    EXPECT_EQ(GlobalCallbacks::kGraphicsDeviceEvents, 35);
    CallbackArray& list = GlobalCallbacks::Get().lists[GlobalCallbacks::kGraphicsDeviceEvents];
    list.Register(ListenToDeviceEvents);
    gAfterCullingCalls.clear();
    RunGlobalCallbacks(GlobalCallbacks::kGraphicsDeviceEvents);
    list.Unregister(ListenToDeviceEvents);
    EXPECT_EQ(gAfterCullingCalls, "x");
}
