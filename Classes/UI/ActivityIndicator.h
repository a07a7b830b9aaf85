#pragma once
// The spinning loading indicator over the splash screen, centred in the view
// it is shown in. At most one exists at a time. Threading: main thread only.
#include "Kits/HostOS/Views/Controls.h"

class ActivityIndicator : public hostos::ActivityIndicatorView
{
public:
    using hostos::ActivityIndicatorView::ActivityIndicatorView;
    static ActivityIndicator* Instance();  // the shown indicator, or null

    void show(hostos::View& parent);
    void layoutSubviews() override;

private:
    hostos::View* _parent = nullptr;
};

// A negative style shows nothing; so does a second call while one is shown.
void ShowActivityIndicator(hostos::View& parent, int style);
void HideActivityIndicator();
