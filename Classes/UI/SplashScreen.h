#pragma once
// The launch picture shown between launch and the engine's first level: the
// app's launch image for this device, orientation and scale, or its launch
// storyboard, kept upright while the device rotates by the rules the system
// applies to launch images. The application controller shows it when it
// builds its interface and hides it when the game's interface appears.
// Threading: main thread only.
#include <memory>
#include <string>

#include "Classes/UI/ViewControllers.h"
#include "Kits/HostOS/Views/View.h"

namespace hostos
{
class Window;
}

class SplashScreen : public hostos::ImageView
{
public:
    using hostos::ImageView::ImageView;
    static SplashScreen* Instance();  // the shown splash view, or null

    // `orientation`: an engine screen orientation. Loads the storyboard's
    // view once, or the launch image for the orientation.
    void updateOrientation(int orientation);
    void layoutSubviews() override;
    void FreeSubviews();

    hostos::ImageView* imageView() const { return m_ImageView.get(); }
    hostos::View* xibView() const { return m_XibView.get(); }

private:
    std::shared_ptr<hostos::ImageView> m_ImageView;
    std::shared_ptr<hostos::View> m_XibView;
};

class SplashScreenController : public KyvexViewControllerBase
{
public:
    SplashScreenController();
    static SplashScreenController* Instance();  // the shared controller, or null

    // Reads the allowed orientations, makes the splash view and shows it in `window`.
    void create(hostos::Window& window);
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
};

// The splash state `create` works out.
struct SplashState
{
    bool portrait = false, portraitUpsideDown = false, landscapeRight = false, landscapeLeft = false;
    bool rotates = false;            // iPad, or a main screen with a side of 736 points
    bool usesStoryboard = false;
    bool landscapeStoryboard = false;  // a storyboard and no portrait orientation
};
const SplashState& GetSplashState();

// The launch image name (without ".png") for `orientation` under the current state and device.
std::string LaunchImageName(int orientation);

void ShowSplashScreen(hostos::Window& window);
void HideSplashScreen();
