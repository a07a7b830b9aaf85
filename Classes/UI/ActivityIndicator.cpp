/*
 * Keeps the one shared loading indicator from its first showing until it is hidden, adding it to
 * the parent view and centring it there at each layout.
 */
#include "Classes/UI/ActivityIndicator.h"

#include <memory>

#include "Kits/HostOS/Device/Screen.h"

namespace
{
std::shared_ptr<ActivityIndicator> gIndicator;
}

ActivityIndicator* ActivityIndicator::Instance()
{
    return gIndicator.get();
}

void ActivityIndicator::show(hostos::View& parent)
{
    _parent = &parent;
    parent.addSubview(shared_from_this());
    startAnimating();
}

void ActivityIndicator::layoutSubviews()
{
    if (_parent)
        setCenter({_parent->bounds().size.width * 0.5, _parent->bounds().size.height * 0.5});
}

void ShowActivityIndicator(hostos::View& parent, int style)
{
    if (gIndicator || style < 0)
        return;
    // Must be a shared_ptr before show runs, because show passes shared_from_this to the parent.
    gIndicator = std::make_shared<ActivityIndicator>(style);
    if (hostos::Screen* screen = hostos::Screen::mainScreen())
        gIndicator->setContentScaleFactor(screen->scale());
    gIndicator->show(parent);
}

void HideActivityIndicator()
{
    if (!gIndicator)
        return;
    gIndicator->stopAnimating();
    // Taken out of the parent first, since the view tree holds a reference of its own.
    gIndicator->removeFromSuperview();
    gIndicator.reset();
}
