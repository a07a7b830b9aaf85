#pragma once
// The view controllers that show the engine view: a base that answers the
// status-bar questions from the app's information list, posts the
// appear/disappear notifications and installs the rotation handlers that
// keep the application controller, the engine view and the on-screen
// keyboard informed; the autorotating controller; and four controllers
// locked to one orientation each. Threading: main thread only.
#include <string>

#include "Kits/HostOS/Views/ViewController.h"

namespace hostos
{
class Bundle;
}

inline constexpr const char* kKyvexViewControllerBaseClass = "KyvexViewControllerBase";

class KyvexViewControllerBase : public hostos::ViewController
{
public:
    // `className`: the runtime class of a subclass, declared under this one.
    explicit KyvexViewControllerBase(const std::string& className = kKyvexViewControllerBaseClass);

    bool shouldAutorotate() const override { return true; }
    // Read once per process from the main bundle.
    bool prefersStatusBarHidden() const override;
    int preferredStatusBarStyle() const override;

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

// "UIStatusBarHidden" of the bundle's information list (true when absent or
// without a bundle), and the style that "UIStatusBarStyle" asks for (1 for
// the black styles, else 0).
bool StatusBarHiddenInInfo(const hostos::Bundle* bundle);
int StatusBarStyleInInfo(const hostos::Bundle* bundle);

// Rotates within the orientations the engine allows for autorotation.
class KyvexDefaultViewController : public KyvexViewControllerBase
{
public:
    KyvexDefaultViewController();
    // While the engine wants autorotation, the allowed orientations; once it
    // no longer does (until the repaint replaces this controller), the mask
    // of the orientation the interface shows now.
    unsigned supportedInterfaceOrientations() const override;
};

// Locked to one orientation: tells the application controller before it appears.
class KyvexLockedViewController : public KyvexViewControllerBase
{
public:
    KyvexLockedViewController(const char* className, int screenOrientation);
    unsigned supportedInterfaceOrientations() const override;
    void viewWillAppear(bool animated) override;

private:
    int m_ScreenOrientation;  // the engine's screen orientation, 1 to 4
};

class KyvexPortraitOnlyViewController : public KyvexLockedViewController
{
public:
    KyvexPortraitOnlyViewController() : KyvexLockedViewController("KyvexPortraitOnlyViewController", 1) {}
};

class KyvexPortraitUpsideDownOnlyViewController : public KyvexLockedViewController
{
public:
    KyvexPortraitUpsideDownOnlyViewController()
        : KyvexLockedViewController("KyvexPortraitUpsideDownOnlyViewController", 2) {}
};

// The system's landscape left (mask 16) is the engine's landscape right (4).
class KyvexLandscapeLeftOnlyViewController : public KyvexLockedViewController
{
public:
    KyvexLandscapeLeftOnlyViewController() : KyvexLockedViewController("KyvexLandscapeLeftOnlyViewController", 4) {}
};

class KyvexLandscapeRightOnlyViewController : public KyvexLockedViewController
{
public:
    KyvexLandscapeRightOnlyViewController() : KyvexLockedViewController("KyvexLandscapeRightOnlyViewController", 3) {}
};
