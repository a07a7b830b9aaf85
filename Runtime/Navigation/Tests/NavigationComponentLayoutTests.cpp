// The stored layouts of the three components: their fields' bytes after
// the Behaviour's (a reference and the enabled byte, aligned to 4).
#include "Runtime/Navigation/NavMeshAgent.h"
#include "Runtime/Navigation/NavMeshObstacle.h"
#include "Runtime/Navigation/OffMeshLink.h"
#include "Runtime/Navigation/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"

namespace
{
using NavigationComponentLayoutTest = NavComponentTest;

TEST_F(NavigationComponentLayoutTest, StreamsHoldTheFieldsWithTheirPadding)
{
    constexpr size_t kBehaviourBytes = 12 + 1 + 3;
    struct Case
    {
        const char* component;
        size_t bytes;
    };
    const Case cases[] = {
        {"NavMeshAgent", 6 * 4 + 3 + 1 + 4 * 4},
        {"NavMeshObstacle", 4 + 12 + 4 + 1 + 1 + 2 + 12 + 4},
        {"OffMeshLink", 4 + 12 + 12 + 4 + 3},
    };
    for (const Case& c : cases)
    {
        Kyvex::GameObject& gameObject = NewObject(Vector3f::zero, c.component);
        Object& component = *gameObject.QueryComponentOfClass(ClassNameToID(c.component));
        EXPECT_EQ(WriteStream(component).size(), kBehaviourBytes + c.bytes) << c.component;
    }
}
}  // namespace
