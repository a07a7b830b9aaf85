/*
 * Checks that UpdateDialog answers null whether the shared holder is empty or still points to a
 * game object, and that such an object is gone afterwards. The holder outlives a single test, so
 * the fixture clears its pointer at tear-down; otherwise the next test could start with a dialog
 * of this one.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/Tests/GameObjects/GameObjectsTestSupport.h"
#include "Runtime/Player/UserAuthorizationDialogHolder.h"

namespace
{
class UserAuthorizationDialogHolderTest : public GameObjectsTest
{
protected:
    void TearDown() override
    {
        GetUserAuthorizationDialogHolder().dialog = nullptr;
        GameObjectsTest::TearDown();
    }

    static int LoadedCount()
    {
        std::vector<int> ids;
        Object::FindInstanceIDsOfType(kClassID_Object, ids, false);
        return int(ids.size());
    }
};
} // namespace

TEST_F(UserAuthorizationDialogHolderTest, AnswersNullAndCreatesNothing)
{
    UserAuthorizationDialogHolder& holder = GetUserAuthorizationDialogHolder();
    EXPECT_EQ(&holder, &GetUserAuthorizationDialogHolder());
    EXPECT_EQ(holder.requested, 0);
    const int before = LoadedCount();
    for (int call = 0; call < 3; ++call)
        EXPECT_EQ(holder.UpdateDialog(), nullptr);
    EXPECT_EQ(LoadedCount(), before);
}

TEST_F(UserAuthorizationDialogHolderTest, ALeftOverDialogGameObjectIsDestroyed)
{
    Kyvex::GameObject& dialog = NewGameObject("Dialog");
    // Taken before the call, since the object can't be asked for its ID once it is destroyed; the
    // lookup by ID then shows it is gone.
    const int dialogID = dialog.GetInstanceID();
    UserAuthorizationDialogHolder& holder = GetUserAuthorizationDialogHolder();
    holder.dialog = &dialog;
    EXPECT_EQ(holder.UpdateDialog(), nullptr);
    EXPECT_EQ(FindLoadedObject(dialogID), nullptr);
    // Its reference now resolves to nothing: later calls do nothing.
    EXPECT_EQ(holder.UpdateDialog(), nullptr);
}
