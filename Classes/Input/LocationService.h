#pragma once
// The location manager's delegate: location and heading updates become the
// engine's last location and heading, the heading turned into the content
// orientation. Nothing here starts location services; whoever does passes
// this delegate. Statuses: 0 stopped, 2 running, 3 failed.
// Threading: main thread only.

#include "Kits/HostOS/Device/Location.h"

class LocationServiceDelegate : public hostos::LocationManagerDelegate
{
public:
    void didUpdateLocations(const hostos::Location* locations, int count) override;
    void didUpdateHeading(const hostos::Heading& heading) override;
    void didFailWithError() override;
    bool shouldDisplayHeadingCalibration() override { return false; }
};

int GetLocationStatus();
int GetHeadingStatus();
