// The launch splash: which launch image each device, orientation set and
// scale looks up, which orientations the splash allows, the launch
// storyboard, and the loading indicator.
#include <gtest/gtest.h>

#include <numbers>

#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/Tests/UITestSupport.h"
#include "Kits/HostOS/Graphics/Image.h"
#include "Kits/HostOS/Storage/Bundle.h"
#include "Runtime/Platform/Application/ApplicationInfo.h"

namespace
{
// One device and app set-up, given as text. The members are plain pointers, so the strings behind
// them must live until SplashDevice has been constructed from the case.
struct SplashCase
{
    const char* name;
    const char* profile;
    const char* orientations;  // entries of "UISupportedInterfaceOrientations"
    const char* storyboard;    // "UILaunchStoryboardName", or null
};

const char* const kPortrait = "<string>UIInterfaceOrientationPortrait</string>";
const char* const kLandscapes =
    "<string>UIInterfaceOrientationLandscapeRight</string><string>UIInterfaceOrientationLandscapeLeft</string>";

// A device of the case's profile running an app whose bundle holds the
// case's information list and a 3 x 2 launch image named `imageName`.
class SplashDevice
{
public:
    // The whole launch runs here in order: write the bundle, make it the main bundle, drop cached
    // answers, start the device, then show the splash. The information list and the image must be
    // in place before ShowSplashScreen, which reads them.
    SplashDevice(const SplashCase& c, const std::string& imageName)
        : driver(ui_test::Profile(c.profile), home.path())
    {
        std::string info = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                           "<key>UISupportedInterfaceOrientations</key><array>" +
                           std::string(c.orientations) + "</array>";
        if (c.storyboard)
            info += std::string("<key>UILaunchStoryboardName</key><string>") + c.storyboard + "</string>";
        bundle.write("Info.plist", info + "</dict></plist>");
        // The image is 3 by 2 pixels with 4 bytes each, 24 bytes in all. The odd size serves as a
        // marker: a splash image of width 3 must have come from this file.
        hostos::Image image{3, 2, std::vector<uint8_t>(3 * 2 * 4, 255)};
        std::string error;
        EXPECT_TRUE(hostos::writePng(image, bundle.file(imageName + ".png"), error)) << error;
        hostos::Bundle::setMainBundle(std::make_shared<hostos::Bundle>(bundle.path()));
        // Several devices run in one process, so without this the answers cached for the previous
        // bundle could be used for the new one.
        ResetApplicationInfoCaches();
        driver.start(nullptr);
        window = std::make_shared<hostos::Window>(hostos::Screen::mainScreen()->bounds());
        window->makeKeyAndVisible();
        ShowSplashScreen(*window);
    }
    // The splash goes first, while its window and bundle are still there. Then the main bundle and
    // the caches are cleared so that the next device starts fresh.
    ~SplashDevice()
    {
        HideSplashScreen();
        hostos::Bundle::setMainBundle(nullptr);
        ResetApplicationInfoCaches();
    }

    // Members are initialized in the order of declaration. `home` has to stand before `driver`,
    // whose constructor takes its path.
    hostos_test::TempFolder home, bundle;
    hostos::TestDriver driver;
    std::shared_ptr<hostos::Window> window;
};

TEST(SplashScreen, EachDeviceLooksUpItsLaunchImage)
{
    struct Case
    {
        SplashCase splash;
        const char* image;
        // One bit per interface orientation, 1 shifted left by its number: portrait is 2,
        // landscape right 8 and landscape left 16. The 4-inch case lists all three but expects 2,
        // because that device is neither an iPad nor 736 points long and its splash does not
        // rotate.
        unsigned mask;
    } cases[] = {
        {{"iPhone 6, portrait only", "model = iPhone7,2\nsystemVersion = 8.2\nscreen = 375x667@2\n", kPortrait, nullptr},
         "LaunchImage-800-667h@2x", 2},
        {{"iPad, landscape app", "model = iPad4,4\nidiom = pad\nsystemVersion = 8.2\nscreen = 768x1024@2\n", kLandscapes,
          nullptr},
         "LaunchImage-700-Landscape@2x~ipad", 8 + 16},
        {{"iPhone 6 Plus", "model = iPhone7,1\nsystemVersion = 8.2\nscreen = 414x736@3\n", kPortrait, nullptr},
         "LaunchImage-800-Portrait-736h@3x", 2},
        {{"4-inch, both", "model = iPhone6,1\nsystemVersion = 8.2\nscreen = 320x568@2\n",
          "<string>UIInterfaceOrientationPortrait</string><string>UIInterfaceOrientationLandscapeRight</string>"
          "<string>UIInterfaceOrientationLandscapeLeft</string>",
          nullptr},
         "LaunchImage-700-568h@2x", 2},
        {{"3.5-inch at scale 1 on system 6", "model = iPhone2,1\nsystemVersion = 6.1\nscreen = 320x480@1\n", kPortrait,
          nullptr},
         "LaunchImage", 2},
        {{"3.5-inch at scale 2 on system 7", "model = iPhone4,1\nsystemVersion = 7.1\nscreen = 320x480@2\n", kPortrait,
          nullptr},
         "LaunchImage-700@2x", 2},
    };
    for (const Case& c : cases)
    {
        // Constructed and destroyed within each pass, so no two devices are alive at once.
        SplashDevice device(c.splash, c.image);
        const SplashScreen* splash = SplashScreen::Instance();
        ASSERT_NE(splash, nullptr) << c.splash.name;
        // Asks for portrait in every case, yet the iPad app that allows landscape only must still
        // get its landscape image name.
        EXPECT_EQ(LaunchImageName(1), c.image) << c.splash.name;
        ASSERT_NE(splash->imageView(), nullptr) << c.splash.name;
        // The name alone does not show that the file was loaded. A missing image leaves an empty
        // view, so the width of 3 shows that the lookup reached the bundle.
        EXPECT_EQ(splash->imageView()->image.width, 3) << c.splash.name << ": the image was not found";
        EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), c.mask) << c.splash.name;
        EXPECT_EQ(device.window->rootViewController(), SplashScreenController::Instance()) << c.splash.name;
    }
}

// "LaunchScreen-iPhone" is loaded as the splash view and leaves no image view. "Main" is also a
// storyboard name, but not the one for this device, so the splash falls back to the launch image.
// The inner blocks tear the first device down before the second starts.
TEST(SplashScreen, OnlyTheDevicesOwnStoryboardNameIsShown)
{
    {
        SplashDevice device({"storyboard", "model = iPhone7,2\nscreen = 375x667@2\n", kPortrait, "LaunchScreen-iPhone"},
                            "unused");
        EXPECT_TRUE(GetSplashState().usesStoryboard);
        ASSERT_NE(SplashScreen::Instance()->xibView(), nullptr);
        EXPECT_EQ(SplashScreen::Instance()->xibView()->name, "LaunchScreen-iPhone");
        EXPECT_EQ(SplashScreen::Instance()->imageView(), nullptr);
    }
    {
        SplashDevice device({"other storyboard", "model = iPhone7,2\nscreen = 375x667@2\n", kPortrait, "Main"},
                            "LaunchImage-800-667h@2x");
        EXPECT_FALSE(GetSplashState().usesStoryboard);
        EXPECT_EQ(SplashScreen::Instance()->xibView(), nullptr);
        ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
        EXPECT_EQ(SplashScreen::Instance()->imageView()->image.width, 3);
    }
}

TEST(SplashScreen, ARotatingSplashShowsTheImageOfTheNewOrientation)
{
    // Needs a name of its own: the case holds only the pointer from c_str(), which would dangle if
    // the string were a temporary that ended before the device was built.
    const std::string orientations = std::string(kPortrait) + kLandscapes;
    SplashDevice device({"iPhone 6 Plus, both", "model = iPhone7,1\nscreen = 414x736@3\n", orientations.c_str(), nullptr},
                        "LaunchImage-800-Portrait-736h@3x");
    hostos::Image landscape{5, 1, std::vector<uint8_t>(5 * 4, 255)};
    std::string error;
    // Written after the splash has already come up with the portrait image, so it can be found
    // only if the rotation makes a new lookup.
    ASSERT_TRUE(hostos::writePng(landscape, device.bundle.file("LaunchImage-800-Landscape-736h@3x.png"), error));
    // The 736-point side makes this phone's splash rotate, so all listed orientations count and
    // the mask is 2 + 8 + 16 = 26.
    EXPECT_TRUE(GetSplashState().rotates);
    EXPECT_EQ(SplashScreenController::Instance()->supportedInterfaceOrientations(), 2u + 8u + 16u);

    // A positive quarter turn takes portrait, 1, to landscape right, 3. The image width then
    // changes from 3 to 5, which tells the two files apart.
    hostos::TransitionCoordinator coordinator(hostos::AffineTransform::rotation(std::numbers::pi / 2), 0.3);
    SplashScreenController::Instance()->sendWillTransition({736, 414}, coordinator);
    coordinator.runCompletions();
    EXPECT_EQ(SplashScreen::Instance()->imageView()->image.width, 5);
}

// A missing file is no error: the image view is still made and merely holds an empty image.
// HideSplashScreen runs here and once more in the device's destructor, so it has to cope with
// nothing being shown.
TEST(SplashScreen, AMissingImageLeavesAnEmptyImageView)
{
    SplashDevice device({"no image", "model = iPhone7,2\nscreen = 375x667@2\n", kPortrait, nullptr}, "SomethingElse");
    ASSERT_NE(SplashScreen::Instance()->imageView(), nullptr);
    EXPECT_TRUE(SplashScreen::Instance()->imageView()->image.empty());
    HideSplashScreen();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(SplashScreenController::Instance(), nullptr);
}

// A negative style means no indicator. Asking again while one is shown keeps the same object and
// adds no second subview.
TEST(ActivityIndicator, ANegativeStyleShowsNothingAndOneIndicatorAtMost)
{
    hostos::View parent(hostos::makeRect(0, 0, 320, 480));
    ShowActivityIndicator(parent, -1);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent.subviews().empty());

    ShowActivityIndicator(parent, 2);
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_EQ(indicator->style, 2);
    ShowActivityIndicator(parent, 1);
    EXPECT_EQ(ActivityIndicator::Instance(), indicator);
    EXPECT_EQ(parent.subviews().size(), 1u);
    // Called by hand because the parent is in no window that would lay it out. The center is half
    // of 320 by 480.
    indicator->layoutSubviews();
    EXPECT_EQ(indicator->center(), (hostos::Point{160, 240}));

    HideActivityIndicator();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_TRUE(parent.subviews().empty());
}
}
