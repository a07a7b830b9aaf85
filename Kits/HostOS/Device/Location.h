#pragma once
// Location and heading records and the delegate a location manager reports
// them to. Nothing starts location services by itself; a test may call a
// delegate directly. Main thread only.
namespace hostos {

struct Location {
  double timestamp = 0;  // seconds since 1 January 1970
  double latitude = 0, longitude = 0;
  double altitude = 0;
  double horizontalAccuracy = 0, verticalAccuracy = 0;
};

struct Heading {
  double magneticHeading = 0, trueHeading = 0;  // degrees
  double x = 0, y = 0, z = 0;  // raw geomagnetic values
  double timestamp = 0;  // seconds since 1 January 1970
};

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  virtual void didUpdateLocations(const Location* locations, int count) = 0;
  virtual void didUpdateHeading(const Heading& heading) = 0;
  virtual void didFailWithError() = 0;
  virtual bool shouldDisplayHeadingCalibration() = 0;
};

}  // namespace hostos
