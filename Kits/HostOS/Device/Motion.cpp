/*
 * Serves motion readings from one shared hardware record and hands accelerometer samples to
 * registered managers. Gyro and device-motion calls simply expose that record while the manager's
 * flag is set. The accelerometer side keeps a process-wide list of managers, and one lock guards
 * both the list and each manager's queue and handler.
 */
#include "Kits/HostOS/Device/Motion.h"

#include <algorithm>

#include "Kits/HostOS/Core/OperationQueue.h"

namespace hostos {

namespace {
// Managers whose accelerometer runs; guarded because samples arrive from the test's thread.
// Both live until the process ends: a manager owned by a static object
// unregisters itself while exit() destroys statics, in any order.
std::mutex& accelerometerLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}
std::vector<MotionManager*>& accelerometerListeners() {
  static auto* listeners = new std::vector<MotionManager*>;
  return *listeners;
}
}  // namespace

MotionHardware& motionHardware() {
  static MotionHardware hardware;
  return hardware;
}

MotionManager::MotionManager() = default;

// Takes the manager off the list, which holds plain pointers and would otherwise keep a dangling
// one.
MotionManager::~MotionManager() { stopAccelerometerUpdates(); }

bool MotionManager::isGyroAvailable() const { return motionHardware().gyroAvailable; }
bool MotionManager::isDeviceMotionAvailable() const { return motionHardware().deviceMotionAvailable; }
bool MotionManager::isAccelerometerAvailable() const { return motionHardware().accelerometerAvailable; }

// `queue` must not be null: delivery calls it directly, and a null queue also reads as inactive.
// Starting again replaces the queue and handler without registering twice, so each sample still
// arrives once.
void MotionManager::startAccelerometerUpdatesToQueue(OperationQueue* queue, AccelerometerHandler handler) {
  std::lock_guard<std::mutex> lock(accelerometerLock());
  accelerometerQueue_ = queue;
  accelerometerHandler_ = std::move(handler);
  auto& listeners = accelerometerListeners();
  if (std::find(listeners.begin(), listeners.end(), this) == listeners.end()) listeners.push_back(this);
}

void MotionManager::stopAccelerometerUpdates() {
  std::lock_guard<std::mutex> lock(accelerometerLock());
  std::erase(accelerometerListeners(), this);
  accelerometerQueue_ = nullptr;
  accelerometerHandler_ = nullptr;
}

bool MotionManager::isAccelerometerActive() const {
  std::lock_guard<std::mutex> lock(accelerometerLock());
  return accelerometerQueue_ != nullptr;
}

// Points into the shared record, so a pointer kept by the caller sees later readings too.
const GyroData* MotionManager::gyroData() const { return gyroActive_ ? &motionHardware().gyro : nullptr; }

const DeviceMotion* MotionManager::deviceMotion() const {
  return deviceMotionActive_ ? &motionHardware().deviceMotion : nullptr;
}

void MotionManager::deliverAccelerometerSample(const AccelerometerData& data) {
  // Held for the whole loop, so no manager can unregister or be destroyed while its members are
  // read.
  std::lock_guard<std::mutex> lock(accelerometerLock());
  for (MotionManager* manager : accelerometerListeners()) {
    // The operation owns copies of the handler and the sample, so it needs neither the manager nor
    // the caller's `data` later. The pointer the handler receives is good only during that call,
    // and stopping does not withdraw operations already queued.
    AccelerometerHandler handler = manager->accelerometerHandler_;
    manager->accelerometerQueue_->addOperation([handler, data] { handler(&data, nullptr); });
  }
}

}  // namespace hostos
