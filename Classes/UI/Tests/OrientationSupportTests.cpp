// Orientation conversions and rotation maths, status-bar answers from the
// information list, per-class method replacement and the observers of the
// view controllers' notifications.
#include <gtest/gtest.h>

#include <numbers>

#include "Classes/UI/MethodReplacement.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/Tests/UITestSupport.h"
#include "Classes/UI/ViewControllers.h"
#include "Kits/HostOS/Storage/Bundle.h"

namespace
{
using hostos::AffineTransform;

AffineTransform Turn(double radians)
{
    return AffineTransform::rotation(radians);
}

// A positive quarter turn runs through the cycle 1, 3, 2, 4 and back to 1, and a negative one runs
// through it backwards. A half turn swaps 1 with 2 and 3 with 4, whichever its sign.
TEST(OrientationSupport, QuarterAndHalfTurnsMapEveryOrientation)
{
    const double pi = std::numbers::pi;
    struct Case
    {
        double radians;
        // Indexed by `from - 1`: for a turn of pi / 2 from orientation 3 the entry is after[2],
        // which is 2.
        int after[4];  // from orientations 1 to 4
    } cases[] = {
        {pi, {2, 1, 4, 3}}, {-pi, {2, 1, 4, 3}}, {pi / 2, {3, 4, 2, 1}}, {-pi / 2, {4, 3, 1, 2}}, {0, {1, 2, 3, 4}}};
    for (const Case& c : cases)
        for (int from = 1; from <= 4; ++from)
            EXPECT_EQ(OrientationAfterTransform(from, Turn(c.radians)), c.after[from - 1])
                << c.radians << " rad from " << from;
}

// Orientation 0 has no place in the cycle, so it comes back as it went in. The message gives the
// angle in degrees, 90 for pi / 2 radians.
TEST(OrientationSupport, AnUnknownOrientationIsPrintedAndKept)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(OrientationAfterTransform(0, Turn(std::numbers::pi / 2)), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "rotation unhandled: 90\n");
}

TEST(OrientationSupportDeathTest, AnAngleThatIsNoQuarterTurnStopsTheProcess)
{
    // An angle of 45 degrees fails the assertion, whose text is matched as a regular expression.
    // That is why the bars are escaped.
    EXPECT_DEATH(OrientationAfterTransform(1, Turn(std::numbers::pi / 4)),
                 "rotDeg == 0 \\|\\| rotDeg == 90 \\|\\| rotDeg == -90 \\|\\| rotDeg == 180 \\|\\| rotDeg == -180");
}

// 0 counts as a value of its own and stays 0, while values past 4, here 5 and 7, fall back to 1,
// portrait.
TEST(OrientationSupport, ConversionsKeepZeroToFourAndMakeTheRestPortrait)
{
    for (int o = 0; o <= 4; ++o)
    {
        EXPECT_EQ(ToScreenOrientation(o), o);
        EXPECT_EQ(ToInterfaceOrientation(o), o);
    }
    EXPECT_EQ(ToScreenOrientation(7), 1);
    EXPECT_EQ(ToInterfaceOrientation(5), 1);
}

// Applying the relative transform to its first orientation must land on its second: 3 goes to 4.
// Between equal orientations it must leave things alone, so 2 stays 2.
TEST(OrientationSupport, RelativeTransformUndoesTheFirstOrientation)
{
    const AffineTransform t = RelativeTransformBetweenOrientations(3, 4);  // a half turn
    EXPECT_EQ(OrientationAfterTransform(3, t), 4);
    EXPECT_EQ(OrientationAfterTransform(2, RelativeTransformBetweenOrientations(2, 2)), 2);
}

// Adds nothing to the base fixture and is there to give the view and its controller a booted
// device with a main screen.
class OrientViewTest : public ui_test::HostUITest
{
};

TEST_F(OrientViewTest, AQuarterTurnSwapsTheBounds)
{
    hostos::ViewController controller;
    hostos::View view(hostos::makeRect(0, 0, 320, 480));
    OrientViewForOrientation(controller, view, 3);
    // Compared with a tolerance because the turn goes through sine and cosine, which leave tiny
    // remainders: the cosine of pi / 2 is not exactly 0 in a double. The transform's `b`, the sine
    // of the angle, is 1 for this positive quarter turn.
    EXPECT_NEAR(view.bounds().size.width, 480, 1e-9);
    EXPECT_NEAR(view.bounds().size.height, 320, 1e-9);
    EXPECT_NEAR(view.transform().b, 1, 1e-9);
    // Turning back to portrait restores the shape.
    OrientViewForOrientation(controller, view, 1);
    EXPECT_NEAR(view.bounds().size.width, 320, 1e-9);
    EXPECT_NEAR(view.bounds().size.height, 480, 1e-9);
}

// A missing UIStatusBarHidden entry counts as hidden, so just an explicit false shows the bar.
// Both black styles give 1, while a missing style and LightContent give 0.
TEST(StatusBarAnswers, ReadFromTheInformationList)
{
    hostos_test::TempFolder folder;
    struct Case
    {
        const char* entries;
        bool hidden;
        int style;
    } cases[] = {
        {"", true, 0},
        {"<key>UIStatusBarHidden</key><false/>", false, 0},
        {"<key>UIStatusBarHidden</key><true/><key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>",
         true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackTranslucent</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleLightContent</string>", true, 0},
    };
    for (const Case& c : cases)
    {
        folder.write("Info.plist", std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>") + c.entries +
                                       "</dict></plist>");
        // Made anew for each case, after the list has been rewritten in the same folder, so that
        // it answers from this case's entries.
        const hostos::Bundle bundle(folder.path());
        EXPECT_EQ(StatusBarHiddenInInfo(&bundle), c.hidden) << c.entries;
        EXPECT_EQ(StatusBarStyleInInfo(&bundle), c.style) << c.entries;
    }
    // With no bundle at all the answer is the same as for a list without the entry: hidden.
    EXPECT_TRUE(StatusBarHiddenInInfo(nullptr));
}

using Answer = int(int);

// The child only inherits `answer` at first, so replacing it must add a method to the child and
// leave the base's alone. If the inherited entry were changed in place, the base and the sibling
// would also answer 20 for 2.
TEST(MethodReplacement, ASubclassGetsItsOwnImplementationAndNoOneElse)
{
    hostos::MethodTable& table = hostos::MethodTable::shared();
    // The table is shared by the whole process, so the classes declared here stay in it after the
    // test. Their names must not clash with those of other tests.
    table.declareClass("ReplacementBase", "");
    table.declareClass("ReplacementChild", "ReplacementBase");
    table.declareClass("ReplacementSibling", "ReplacementBase");
    table.addMethod("ReplacementBase", "answer", hostos::makeMethod<Answer>([](int x) { return x; }));

    // The cast turns the captureless lambda into a plain function pointer of type Answer.
    ObjCSetKnownInstanceMethod("ReplacementChild", "answer", static_cast<Answer*>([](int x) { return 10 * x; }));
    EXPECT_EQ(table.implementation<Answer>("ReplacementChild", "answer")(2), 20);
    EXPECT_EQ(table.implementation<Answer>("ReplacementBase", "answer")(2), 2);
    EXPECT_EQ(table.implementation<Answer>("ReplacementSibling", "answer")(2), 2);

    // A second replacement on the class replaces its own method.
    ObjCSetKnownInstanceMethod("ReplacementChild", "answer", static_cast<Answer*>([](int x) { return 100 * x; }));
    EXPECT_EQ(table.implementation<Answer>("ReplacementChild", "answer")(2), 200);
    EXPECT_EQ(table.implementation<Answer>("ReplacementSibling", "answer")(2), 2);
}

TEST(MethodReplacementDeathTest, AnUnknownMethodStopsTheProcess)
{
    hostos::MethodTable::shared().declareClass("ReplacementOrphan", "");
    // The null pointer only gives the call its type. The process is expected to stop because
    // neither the class nor a superclass has the method.
    EXPECT_DEATH(ObjCSetKnownInstanceMethod("ReplacementOrphan", "noSuchMethod", static_cast<Answer*>(nullptr)),
                 "Assertion failure: m\n");
}

// Four of the listener's handlers stay unset, and their notifications must pass it by without a
// call. Of the six posted names, two are heard, in the order of posting.
TEST(ViewControllerObserver, OnlyTheNotificationsTheListenerAnswersReachIt)
{
    std::vector<std::string> heard;
    ViewControllerListener listener;
    listener.viewDidAppear = [&](const hostos::Notification& n) { heard.push_back(n.name); };
    listener.interfaceDidChangeOrientation = [&](const hostos::Notification& n) { heard.push_back(n.name); };
    RegisterViewControllerObserver(&listener);

    const char* names[] = {kKyvexViewWillAppear, kKyvexViewDidAppear, kKyvexViewWillDisappear,
                           kKyvexViewDidDisappear, kKyvexInterfaceWillChangeOrientation,
                           kKyvexInterfaceDidChangeOrientation};
    int sender = 0;
    for (const char* name : names)
        hostos::NotificationCenter::defaultCenter().post(name, &sender);
    EXPECT_EQ(heard, (std::vector<std::string>{kKyvexViewDidAppear, kKyvexInterfaceDidChangeOrientation}));

    // The listener and `heard` are locals, while the notification center outlives the test.
    // Unregistering before they go out of scope keeps the center from calling into them later, and
    // the second round of posts shows that nothing more arrives.
    UnregisterViewControllerObserver(&listener);
    for (const char* name : names)
        hostos::NotificationCenter::defaultCenter().post(name);
    EXPECT_EQ(heard.size(), 2u);
}
}
