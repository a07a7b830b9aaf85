// The default axes and the stored form of the input manager: the layout,
// both byte orders, older versions, unknown key names and hostile counts.
#include <cstring>

#include "Runtime/Objects/Tests/Managers/TransferTestSupport.h"
#include "Runtime/Objects/Tests/Tags/SafeReadTestSupport.h"
#include "Runtime/Player/Tests/Input/InputTestSupport.h"
#include "Runtime/Serialize/SerializeLog.h"

namespace
{
// One axis as older data stored it: the name and the positive key's name.
struct StoredAxis
{
    std::string name;
    std::string positiveButton;

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The running axis's version, so no axis upgrade takes part; the tests vary the manager's
        // version instead.
        transfer.SetVersion(3);
        // The strings repeat the running axis's field names, by which the safe read pairs stored
        // and running fields.
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(positiveButton, "positiveButton");
    }
};

struct StoredInput
{
    // 2 is the running version; a test sets 1 to have the upgrade run.
    int version = 2;
    std::vector<StoredAxis> axes;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(axes, "m_Axes");
    }
};

std::vector<std::string> Names(const InputManager& input)
{
    std::vector<std::string> names;
    for (const InputAxis& axis : input.GetAxes())
        names.push_back(axis.GetName());
    return names;
}

// Every stored field of two axis lists is equal, and the name hashes too.
void ExpectSameAxes(const InputManager& a, const InputManager& b)
{
    // Stops before the loop could index past the shorter list; being in a helper, it ends only
    // this function, not the test.
    ASSERT_EQ(a.GetAxes().size(), b.GetAxes().size());
    for (size_t i = 0; i < a.GetAxes().size(); ++i)
    {
        const InputAxis& x = a.GetAxes()[i];
        const InputAxis& y = b.GetAxes()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetNameHash(), y.GetNameHash());
        EXPECT_EQ(x.descriptiveName, y.descriptiveName);
        EXPECT_EQ(x.descriptiveNegativeName, y.descriptiveNegativeName);
        EXPECT_EQ(x.positiveButton, y.positiveButton);
        EXPECT_EQ(x.negativeButton, y.negativeButton);
        EXPECT_EQ(x.altPositiveButton, y.altPositiveButton);
        EXPECT_EQ(x.altNegativeButton, y.altNegativeButton);
        EXPECT_EQ(x.gravity, y.gravity);
        EXPECT_EQ(x.dead, y.dead);
        EXPECT_EQ(x.sensitivity, y.sensitivity);
        EXPECT_EQ(x.snap, y.snap);
        EXPECT_EQ(x.invert, y.invert);
        EXPECT_EQ(x.type, y.type);
        EXPECT_EQ(x.axis, y.axis);
        EXPECT_EQ(x.joyNum, y.joyNum);
    }
}
}

// The first nine names are distinct; indices 9 to 14 repeat six of them, and Submit stands twice.
// Axes may share a name, so the checks address them by index.
TEST_F(InputTest, DefaultsAreTheEighteenAxes)
{
    const InputManager& input = Make();
    const std::vector<std::string> expected = {"Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
        "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump",
        "Submit", "Submit", "Cancel"};
    EXPECT_EQ(Names(input), expected);
    const InputManager::Axes& axes = input.GetAxes();
    EXPECT_EQ(axes[1].altNegativeButton, KeyCodeFromName("s"));
    // 323 is "mouse 0"; the 330 and 331 below are the first two buttons of the joystick without a
    // number.
    EXPECT_EQ(axes[2].altPositiveButton, 323);
    EXPECT_EQ(axes[2].gravity, 1000.0f);
    EXPECT_EQ(axes[5].altPositiveButton, 0);
    EXPECT_EQ(axes[7].type, 1);
    EXPECT_EQ(axes[7].axis, 1);
    EXPECT_EQ(axes[7].dead, 0.0f);
    EXPECT_EQ(axes[8].axis, 2);
    EXPECT_FALSE(axes[9].invert);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[10].dead, 0.19f);
    EXPECT_EQ(axes[0].dead, 0.001f);
    EXPECT_TRUE(axes[0].snap);
    EXPECT_EQ(axes[15].altPositiveButton, 330);
    EXPECT_EQ(axes[16].positiveButton, KeyCodeFromName("enter"));
    EXPECT_EQ(axes[17].altPositiveButton, 331);
}

TEST_F(InputTest, DefaultsRoundTripInBothByteOrders)
{
    InputManager& written = Make();
    written.GetAxes()[3].descriptiveName = "Second fire";
    InputManager& native = Make();
    // With the list emptied first, equal axes can only have come from the stream.
    native.GetAxes().clear();
    ReadStream(WriteStream(written), native);
    ExpectSameAxes(written, native);

    InputManager& swapped = Make();
    swapped.GetAxes().clear();
    ReadStream<true>(WriteStream<InputManager, true>(written), swapped);
    ExpectSameAxes(written, swapped);
    // Equal bytes would mean that no swapping took place and both passes above tested the same
    // form. The extra parentheses keep the comma in the template arguments from splitting the
    // macro argument.
    EXPECT_NE((WriteStream(written)), (WriteStream<InputManager, true>(written)));
}

TEST_F(InputTest, AxisFieldsAreStoredWithStringAlignment)
{
    InputManager& input = Make();
    input.GetAxes().resize(1);
    input.GetAxes()[0] = InputAxis("Fire5");
    // The only axis has all texts but the name empty, each stored as just its 4-byte length; the
    // whole is 16 + 24 + 12 + 4 + 12 = 68 bytes.
    const std::vector<UInt8> bytes = WriteStream(input);
    // Count, then the name: 4 bytes of length, 5 of text, 3 of padding.
    ASSERT_GE(bytes.size(), 16u);
    SInt32 length = 0;
    std::memcpy(&length, bytes.data() + 4, 4);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 13), "Fire5");
    EXPECT_EQ(bytes[13] | bytes[14] | bytes[15], 0);
    // Six more empty strings, three floats, two bytes with padding, three ints.
    EXPECT_EQ(bytes.size(), 16u + 6 * 4 + 3 * 4 + 4 + 3 * 4);
}

TEST_F(InputTest, TypeTreeNamesTheAxisFields)
{
    InputManager& input = Make();
    EXPECT_EQ(FindRunningField(input, "m_Axes").metaFlags & 0x800, 0x800u);
    EXPECT_EQ(FindRunningField(input, "m_Axes.Array.data").version, 3);
    EXPECT_EQ(FindRunningField(input, "m_Axes.Array.data.positiveButton").metaFlags & 0x800, 0x800u);
    EXPECT_EQ(FindRunningField(input, "m_Axes.Array.data.invert").type, "bool");
    EXPECT_EQ(FindRunningField(input, "m_Axes.Array.data.joyNum").type, "int");
    TypeTree tree;
    input.BuildTypeTree(tree, 0);
    // StoredInput and StoredAxis repeat these versions, 2 for the manager and 3 for an axis, so a
    // change here has to be carried over there.
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_STREQ(tree.Root().Type(), "InputManager");
}

TEST_F(InputTest, VersionOneDataGainsSubmitAndCancel)
{
    // The stored version alone decides: both cases store one axis without Submit and Cancel, but
    // only version 1 gets the three axes appended.
    struct Case { const char* what; int version; std::vector<std::string> expected; } cases[] = {
        {"version 1", 1, {"Horizontal", "Submit", "Submit", "Cancel"}},
        {"version 2", 2, {"Horizontal"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoredInput stored;
        stored.version = c.version;
        stored.axes = {StoredAxis{"Horizontal", "right"}};
        InputManager& input = Make();
        SafeReadStored(stored, input);
        EXPECT_EQ(Names(input), c.expected);
        EXPECT_EQ(input.GetAxes()[0].positiveButton, KeyCodeFromName("right"));
        // Fields the stored data lacks keep what the axis had: the list was
        // reset to the defaults, whose first axis is "Horizontal".
        EXPECT_EQ(input.GetAxes()[0].negativeButton, KeyCodeFromName("left"));
        EXPECT_EQ(input.GetAxes()[0].sensitivity, 3.0f);
    }
}

TEST_F(InputTest, MisspeltKeyNameReadsAsNoKeyAndWritesBackEmpty)
{
    StoredInput stored;
    // "mouse0" lacks the space of "mouse 0", so the name matches no key and becomes code 0.
    stored.axes = {StoredAxis{"Fire1", "mouse0"}};
    InputManager& input = Make();
    SafeReadStored(stored, input);
    ASSERT_EQ(input.GetAxes().size(), 1u);
    EXPECT_EQ(input.GetAxes()[0].positiveButton, 0);
    // The real key must not fire the axis: there is no near match, and code 0 answers to no key.
    input.SetKeyState(KeyCodeFromName("mouse 0"), true);
    EXPECT_FALSE(input.GetButtonDown("Fire1"));

    InputManager& reread = Make();
    ReadStream(WriteStream(input), reread);
    EXPECT_EQ(reread.GetAxes()[0].positiveButton, 0);
    const std::vector<UInt8> bytes = WriteStream(input);
    // Count, "Fire1" (12 bytes), two empty texts, the negative key kept
    // from the default axis ("left", 8 bytes), then the positive key.
    SInt32 positiveLength = -1;
    // The offset is 4 + 12 + 4 + 4 + 8 = 32. The wrong text was dropped on reading, so the name
    // written comes from code 0 and is empty.
    std::memcpy(&positiveLength, bytes.data() + 4 + 12 + 4 + 4 + 8, 4);
    EXPECT_EQ(positiveLength, 0);
}

TEST_F(InputTest, HostileAxisCountFailsTheReadWithALoggedError)
{
    InputManager& written = Make();
    std::vector<UInt8> bytes = WriteStream(written);
    const SInt32 huge = 0x7FFFFFF0;
    // The count comes first in the stream; it now claims about 2.1 billion axes while the data
    // holds eighteen.
    std::memcpy(bytes.data(), &huge, 4);
    {
        // Each block has its own capture, so a message from the first read cannot satisfy the
        // check on the second.
        SerializeMessages messages;
        InputManager& read = Make();
        ReadStream(bytes, read);
        ASSERT_FALSE(messages.texts.empty());
        EXPECT_NE(messages.texts[0].find("is corrupted!"), std::string::npos);
        EXPECT_TRUE(read.GetAxes().empty());
    }
    {
        SerializeMessages messages;
        TypeTree tree;
        // The tree comes from the running class, so the bad count is the only thing that differs
        // from an ordinary read.
        written.BuildTypeTree(tree, 0);
        InputManager& read = Make();
        SafeReadObject(tree, bytes, read);
        EXPECT_FALSE(messages.texts.empty());
        // Looser than above: the list may end up empty or keep defaults, but must not grow towards
        // the claimed count.
        EXPECT_LE(read.GetAxes().size(), 18u);
    }
}
