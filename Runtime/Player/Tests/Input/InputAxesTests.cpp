// Key codes and names, the axis update rules, merging the joysticks and the
// key queries of the input manager.
#include "Runtime/Player/Tests/Input/InputTestSupport.h"

namespace
{
// At the Horizontal axis's sensitivity of 3 one frame moves its value by 0.02 * 3 = 0.06.
const float kFrame = 0.02f;

int Key(const char* name)
{
    return KeyCodeFromName(name);
}
}

// Numbered joysticks take 20 codes each from 350 on: joystick 11 button 19 is 350 + 10 * 20 + 19 =
// 569. Names the table lacks give 0.
TEST_F(InputTest, KeyNamesAndCodesFollowTheTable)
{
    struct Case { const char* name; int code; } cases[] = {
        {"mouse 0", 323}, {"joystick 11 button 19", 569}, {"joystick 1 button 0", 350},
        {"joystick button 0", 330}, {"backspace", 8}, {"!", 33}, {"0", 48}, {"@", 64}, {"[", 91}, {"`", 96},
        {"a", 97}, {"z", 122}, {"delete", 127}, {"world 0", 160}, {"world 95", 255}, {"[9]", 265},
        {"[+]", 270}, {"enter", 271}, {"equals", 272}, {"left", 276}, {"page down", 281}, {"f15", 296},
        {"numlock", 300}, {"undo", 322}, {"mouse 6", 329}, {"%", 0}, {"", 0}, {"joystick 12 button 0", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
        // Code 0 stands for no key and maps back to the empty name, so unknown names cannot
        // round-trip.
        if (c.code != 0)
        {
            EXPECT_EQ(KeyNameFromCode(c.code), c.name) << c.code;
        }
    }
    // Gaps and edges: 297 follows f15, 570 follows the last joystick button, and 37 is the
    // character code of "%", which has no key name.
    for (int code : {0, 37, 297, 570, -1})
        EXPECT_EQ(KeyNameFromCode(code), "") << code;
}

TEST_F(InputTest, HorizontalClimbsFallsBackAndSnaps)
{
    InputManager& input = Make();
    const InputAxis& horizontal = input.GetAxes()[0];
    ASSERT_EQ(horizontal.GetName(), "Horizontal");
    auto frame = [&] {
        input.ProcessInput(kFrame);
        // Clearing after the update drops the press mark; left in place, it would make a key
        // released in a later frame still count as held.
        input.ClearFrameState();
        return horizontal.GetValue();
    };
    input.SetKeyState(Key("right"), true);
    for (int i = 1; i <= 5; ++i)
        EXPECT_NEAR(frame(), 0.06f * i, 1e-5f) << i;
    // The raw value is 1 at full strength, while the smoothed one has only reached 0.3 after five
    // frames.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.0f);

    input.SetKeyState(Key("right"), false);
    for (int i = 4; i >= 0; --i)
        EXPECT_NEAR(frame(), 0.06f * i, 1e-5f) << i;
    EXPECT_EQ(frame(), 0.0f);  // never past 0

    // Turning round from 0.06: the first frame brings the value to exactly 0, the next to -0.06.
    input.SetKeyState(Key("right"), true);
    frame();
    input.SetKeyState(Key("right"), false);
    input.SetKeyState(Key("left"), true);
    EXPECT_EQ(frame(), 0.0f);
    EXPECT_NEAR(frame(), -0.06f, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);

    input.SetKeyState(Key("d"), true);  // both directions: value kept, raw 0
    EXPECT_NEAR(frame(), -0.06f, 1e-5f);
    EXPECT_EQ(horizontal.GetRawValue(), 0.0f);
}

TEST_F(InputTest, InvertedKeyAxisMovesTowardMinusOne)
{
    InputManager& input = Make();
    InputAxis& horizontal = input.GetAxes()[0];
    // Inversion applies to the smoothed and the raw value alike: 0.06 becomes -0.06 and 1 becomes
    // -1.
    horizontal.invert = true;
    input.SetKeyState(Key("right"), true);
    input.ProcessInput(kFrame);
    EXPECT_NEAR(horizontal.GetValue(), -0.06f, 1e-5f);
    EXPECT_EQ(horizontal.GetRawValue(), -1.0f);
}

TEST_F(InputTest, JoystickAxisAppliesTheDeadZone)
{
    InputManager& input = Make();
    const InputAxis& joystick = input.GetAxes()[9];
    ASSERT_EQ(joystick.type, InputAxis::kJoystickAxis);
    // What lies past the dead zone of 0.19 is stretched back to the full range: (0.595 - 0.19) /
    // (1 - 0.19) = 0.5. 1.5 would give about 1.62 and is cut to 1. The raw value keeps what was
    // set, even 1.5.
    struct Case { float raw, value; } cases[] = {
        {0.1f, 0.0f}, {0.19f, 0.0f}, {0.595f, 0.5f}, {-1.0f, -1.0f}, {1.5f, 1.0f}, {-0.595f, -0.5f},
    };
    for (const Case& c : cases)
    {
        input.SetJoystickAxis(1, 0, c.raw);
        input.ProcessInput(kFrame);
        EXPECT_NEAR(joystick.GetValue(), c.value, 1e-5f) << c.raw;
        EXPECT_EQ(joystick.GetRawValue(), c.raw);
    }
}

TEST_F(InputTest, TheLargestJoystickMagnitudeWinsTheMergedArray)
{
    InputManager& input = Make();
    // The magnitude decides and the sign is kept: -0.8 beats 0.5. On a tie the first joystick
    // stays, so 0.5 and -0.5 give 0.5. The merged array is read as joystick 0.
    struct Case { float first, second, merged; } cases[] = {{0.5f, -0.8f, -0.8f}, {0.5f, -0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        input.SetJoystickAxis(1, 0, c.first);
        input.SetJoystickAxis(2, 0, c.second);
        input.ProcessInput(kFrame);
        EXPECT_EQ(input.GetJoystickAxis(0, 0), c.merged);
    }
    input.SetJoystickAxis(12, 0, 1.0f);
    input.SetJoystickAxis(1, 20, 1.0f);
    EXPECT_EQ(input.GetJoystickAxis(12, 0), 0.0f);
    EXPECT_EQ(input.GetJoystickAxis(1, 20), 0.0f);
    EXPECT_EQ(input.GetJoystickAxis(-1, 0), 0.0f);
}

TEST_F(InputTest, AxisRawTakesTheLargestMagnitudeOverAxesOfTheName)
{
    InputManager& input = Make();
    input.SetKeyState(Key("left"), true);
    input.SetJoystickAxis(1, 0, 0.514f);  // past the dead zone: value 0.4
    input.ProcessInput(kFrame);
    EXPECT_NEAR(input.GetAxes()[9].GetValue(), 0.4f, 1e-5f);
    // The key axis and the stick axis share the name; -1 outweighs the stick and keeps its sign.
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(input.GetAxisRaw("No such axis"), 0.0f);
}

TEST_F(InputTest, ButtonDownLastsOneFrameAndQuickPressesCountAsHeld)
{
    InputManager& input = Make();
    input.SetKeyState(Key("mouse 0"), true);
    // No axis update has run yet: the button query does not depend on one.
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    input.ClearFrameState();
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    EXPECT_TRUE(input.GetKey(Key("mouse 0")));
    input.SetKeyState(Key("mouse 0"), false);

    // Pressed and released before the axis update: held in that update,
    // down and up in the same frame.
    input.ClearFrameState();
    input.SetKeyState(Key("space"), true);
    input.SetKeyState(Key("space"), false);
    EXPECT_TRUE(input.GetKey(Key("space")));
    EXPECT_TRUE(input.GetKeyDown(Key("space")));
    EXPECT_TRUE(input.GetKeyUp(Key("space")));
    input.ProcessInput(kFrame);
    // The key is up by now, but its press within the frame still moves the axis.
    EXPECT_EQ(input.GetAxisRaw("Jump"), 1.0f);
}

TEST_F(InputTest, CodeZeroAndUnknownKeysNeverFireAnAxis)
{
    InputManager& input = Make();
    // A twelfth controller's button has no name, so its code is 0; setting it
    // must not fire the axes whose other buttons are empty.
    input.SetKeyState(KeyCodeFromName("joystick 12 button 0"), true);
    // Codes outside 1 to 569 are ignored. Were 0 recorded as pressed, Jump, whose second positive
    // key is 0, would fire.
    input.SetKeyState(0, true);
    input.SetKeyState(570, true);
    input.SetKeyState(-3, true);
    EXPECT_FALSE(input.GetKey(0));
    EXPECT_FALSE(input.GetKeyDown(0));
    input.ProcessInput(kFrame);
    for (const char* name : {"Fire1", "Jump", "Submit", "Cancel", "Horizontal"})
    {
        EXPECT_FALSE(input.GetButtonDown(name)) << name;
        EXPECT_EQ(input.GetAxisRaw(name), 0.0f) << name;
    }
}

TEST_F(InputTest, ResetClearsKeysAxesAndJoysticksButKeepsThePosition)
{
    InputManager& input = Make();
    input.SetKeyState(Key("right"), true);
    input.SetJoystickAxis(3, 4, 0.7f);
    input.mousePosition = Vector2f(10.0f, 20.0f);
    input.mouseDelta = Vector2f(1.0f, 1.0f);
    // Moves the axis to 0.06 first, so that the reset has a value to clear.
    input.ProcessInput(kFrame);
    input.CheckConsistency();
    EXPECT_FALSE(input.GetKey(Key("right")));
    EXPECT_EQ(input.GetAxes()[0].GetValue(), 0.0f);
    EXPECT_EQ(input.GetJoystickAxis(3, 4), 0.0f);
    EXPECT_EQ(input.mouseDelta.x, 0.0f);
    EXPECT_EQ(input.mousePosition.y, 20.0f);
}

TEST_F(InputTest, MouseAxesReadMovementAndScroll)
{
    InputManager& input = Make();
    input.mouseDelta = Vector2f(10.0f, -20.0f);
    input.mouseScrollDelta = Vector2f(3.0f, 5.0f);
    input.ProcessInput(kFrame);
    // Movement is scaled by a tenth and not cut at 1: -20 gives -2. The scroll axis reads y, 5
    // giving 0.5; x would give 0.3.
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse Y"), -2.0f);
    EXPECT_FLOAT_EQ(input.GetAxisRaw("Mouse ScrollWheel"), 0.5f);
}
