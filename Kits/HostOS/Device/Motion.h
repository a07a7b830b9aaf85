#pragma once
// The device's motion sensors (gyroscope, device motion, accelerometer) and a
// motion manager over them. Gyro and device-motion readings are pulled: a
// running manager answers the latest injected reading. Accelerometer samples
// are pushed: each running manager gets every injected sample on the
// operation queue it named, on that queue's thread. Readings are injected by
// TestDriver. Main thread, except the accelerometer handlers.
#include <functional>
#include <mutex>
#include <vector>

namespace hostos {

class OperationQueue;

struct MotionVector {
  double x = 0, y = 0, z = 0;
};
struct MotionQuaternion {
  double x = 0, y = 0, z = 0, w = 1;
};
struct GyroData {
  MotionVector rotationRate;
};
struct DeviceMotion {
  MotionVector rotationRate;  // unbiased
  MotionVector userAcceleration;
  MotionVector gravity;
  MotionQuaternion attitude;
};
struct AccelerometerData {
  MotionVector acceleration;
  double timestamp = 0;  // seconds
};
using AccelerometerHandler = std::function<void(const AccelerometerData* data, const void* error)>;

class MotionManager {
 public:
  MotionManager();
  ~MotionManager();
  MotionManager(const MotionManager&) = delete;
  MotionManager& operator=(const MotionManager&) = delete;

  bool isGyroAvailable() const;
  bool isDeviceMotionAvailable() const;
  bool isAccelerometerAvailable() const;

  void startGyroUpdates() { gyroActive_ = true; }
  void stopGyroUpdates() { gyroActive_ = false; }
  bool isGyroActive() const { return gyroActive_; }
  double gyroUpdateInterval = 0;  // seconds
  void startDeviceMotionUpdates() { deviceMotionActive_ = true; }
  void stopDeviceMotionUpdates() { deviceMotionActive_ = false; }
  bool isDeviceMotionActive() const { return deviceMotionActive_; }
  double deviceMotionUpdateInterval = 0;
  void startAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler);
  void stopAccelerometerUpdates();
  bool isAccelerometerActive() const;
  double accelerometerUpdateInterval = 0;

  // The latest readings while their updates run; null otherwise.
  const GyroData* gyroData() const;
  const DeviceMotion* deviceMotion() const;

 private:
  friend class TestDriver;
  static void deliverAccelerometerSample(const AccelerometerData& data);

  bool gyroActive_ = false;
  bool deviceMotionActive_ = false;
  OperationQueue* accelerometerQueue_ = nullptr;
  AccelerometerHandler accelerometerHandler_;
};

// What the device's sensors report; set by TestDriver.
struct MotionHardware {
  bool gyroAvailable = true;
  bool deviceMotionAvailable = true;
  bool accelerometerAvailable = true;
  GyroData gyro;
  DeviceMotion deviceMotion;
};
MotionHardware& motionHardware();

}  // namespace hostos
