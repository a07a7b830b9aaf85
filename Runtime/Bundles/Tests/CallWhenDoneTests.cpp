// Waiting for a download from the frame loop: the continuation runs in a
// later frame once the download is done, then the clean-up; a behaviour
// destroyed first gets only the clean-up.
#include "Runtime/Bundles/Tests/BundleTestSupport.h"

namespace
{
// The callbacks are plain functions with no pointer to the test, so they log here; the order of
// entries is the order of calls.
std::vector<std::string> s_Calls;

// The user data must be a C string. The behaviour is only tested for null, which picks the "with"
// or "without" ending.
void Continue(Object* behaviour, void* userData)
{
    s_Calls.push_back(std::string("continue ") + static_cast<const char*>(userData) + (behaviour ? " with" : " without"));
}

void Clean(void* userData)
{
    s_Calls.push_back(std::string("clean ") + static_cast<const char*>(userData));
}

class CallWhenDoneTest : public BundleTest
{
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        // The log outlives the fixture object, so entries of an earlier test would otherwise show
        // up here.
        s_Calls.clear();
    }
};
}

TEST_F(CallWhenDoneTest, AFinishedDownloadContinuesInTheNextFrameAndReleasesItsHold)
{
    HandFedWWW* done = Download("http://127.0.0.1/done", {'o', 'k'});
    Object& behaviour = MakeMeshTemplate("behaviour");
    done->CallWhenDone(Continue, &behaviour, const_cast<char*>("done"), Clean);
    EXPECT_TRUE(s_Calls.empty());  // never at once

    HandFedWWW* running = StartDownload("http://127.0.0.1/running");
    running->CallWhenDone(Continue, &behaviour, const_cast<char*>("running"), Clean);
    Frame();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"continue done with", "clean done"}));
    // Two more frames with one download still open: the finished one must not fire again.
    Frame();
    Frame();
    EXPECT_EQ(s_Calls.size(), 2u);
    running->Arrive({'x'}, true);
    Frame();
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"continue done with", "clean done", "continue running with",
                                                 "clean running"}));
    // The second download must not repeat either, so the count stays at four.
    Frame();
    EXPECT_EQ(s_Calls.size(), 4u);
}

TEST_F(CallWhenDoneTest, ADestroyedBehaviourGetsOnlyTheCleanUp)
{
    HandFedWWW* done = Download("http://127.0.0.1/done", {'o', 'k'});
    Object& behaviour = MakeMeshTemplate("behaviour");
    done->CallWhenDone(Continue, &behaviour, const_cast<char*>("gone"), Clean);
    // The download is already done, so the missing continuation can only come from the destroyed
    // behaviour.
    DestroyObjectByInstanceID(behaviour.GetInstanceID());
    Frame();
    EXPECT_EQ(s_Calls, std::vector<std::string>{"clean gone"});
}
