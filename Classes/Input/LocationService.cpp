#include "Classes/Input/LocationService.h"

#include <cmath>

#include "Classes/Input/ContentOrientation.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"

namespace
{
int gLocationStatus = 0;
int gHeadingStatus = 0;

// Degrees to add to a heading for the content orientation.
float HeadingOffset(int orientation)
{
    switch (orientation)
    {
        case 2: return -180.0f;
        case 3: return -270.0f;
        case 4: return -90.0f;
        default: return 0.0f;
    }
}

float CorrectHeading(double heading, float offset)
{
    return std::fmod(float(heading) + 360.0f + offset, 360.0f);
}
}

void LocationServiceDelegate::didUpdateLocations(const hostos::Location* locations, int count)
{
    if (count <= 0)
        return;
    const hostos::Location& last = locations[count - 1];
    gLocationStatus = 2;
    SetLastLocation(last.timestamp, float(last.latitude), float(last.longitude), float(last.altitude),
                    float(last.horizontalAccuracy), float(last.verticalAccuracy));
}

void LocationServiceDelegate::didUpdateHeading(const hostos::Heading& heading)
{
    gHeadingStatus = 2;
    float x = float(heading.x), y = float(heading.y);
    RemapToContentOrientation(x, y);
    const float offset = HeadingOffset(GetContentOrientation());
    SetLastHeading(CorrectHeading(heading.magneticHeading, offset), CorrectHeading(heading.trueHeading, offset), x, y,
                   float(heading.z), heading.timestamp);
}

void LocationServiceDelegate::didFailWithError()
{
    gLocationStatus = 3;
    gHeadingStatus = 3;
}

int GetLocationStatus()
{
    return gLocationStatus;
}

int GetHeadingStatus()
{
    return gHeadingStatus;
}
