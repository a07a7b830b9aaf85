#include "Classes/Input/MotionSensors.h"

#include <memory>

#include "Classes/Input/ContentOrientation.h"
#include "Kits/HostOS/Core/OperationQueue.h"
#include "Kits/HostOS/Device/Motion.h"
#include "Runtime/PlatformEngine/Input/HostSettingsQueries.h"
#include "Runtime/PlatformEngine/Input/SensorInput.h"

namespace
{
std::unique_ptr<hostos::MotionManager> gMotionManager;
std::unique_ptr<hostos::OperationQueue> gAccelerometerQueue;
bool gGyroscopeFeatureEnabled = false;
const double kGyroscopeUpdateInterval = 0.0;  // seconds; nothing changes it

struct Quaternion
{
    float x, y, z, w;
};
// The attitude correction of each content orientation; portrait needs none.
const Quaternion kOrientationCorrection[5] = {
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.70710677f, -0.70710677f},
    {0.0f, 0.0f, -0.70710677f, -0.70710677f},
};

Quaternion Multiply(const Quaternion& q, const Quaternion& c)
{
    return {q.w * c.x + q.x * c.w + q.y * c.z - q.z * c.y, q.w * c.y - q.x * c.z + q.y * c.w + q.z * c.x,
            q.w * c.z + q.x * c.y - q.y * c.x + q.z * c.w, q.w * c.w - q.x * c.x - q.y * c.y - q.z * c.z};
}

template<class Setter>
void HandVector(const hostos::MotionVector* vector, Setter set)
{
    float x = vector ? float(vector->x) : 0.0f;
    float y = vector ? float(vector->y) : 0.0f;
    const float z = vector ? float(vector->z) : 0.0f;
    RemapToContentOrientation(x, y);
    set(x, y, z);
}

void AccelerometerHandler(const hostos::AccelerometerData* data, const void*)
{
    float x = float(data->acceleration.x), y = float(data->acceleration.y);
    RemapToContentOrientation(x, y);
    QueueAccelerometerSample(x, y, float(data->acceleration.z), data->timestamp);
}
}

void EnableHostFeatures()
{
    gGyroscopeFeatureEnabled = true;
}

void StartMotionSensors()
{
    if (!gAccelerometerQueue)
        gAccelerometerQueue = std::make_unique<hostos::OperationQueue>();
    const bool created = gMotionManager == nullptr;
    if (created)
        gMotionManager = std::make_unique<hostos::MotionManager>();
    if (gGyroscopeFeatureEnabled && gMotionManager->isGyroAvailable())
    {
        gMotionManager->startGyroUpdates();
        gMotionManager->gyroUpdateInterval = kGyroscopeUpdateInterval;
    }
    if (gGyroscopeFeatureEnabled && gMotionManager->isDeviceMotionAvailable())
    {
        gMotionManager->startDeviceMotionUpdates();
        gMotionManager->deviceMotionUpdateInterval = kGyroscopeUpdateInterval;
    }
    if (!created || !gMotionManager->isAccelerometerAvailable())
        return;
    const int frequency = GetAccelerometerFrequency();
    if (frequency < 1)
        return;
    gMotionManager->startAccelerometerUpdatesToQueue(gAccelerometerQueue.get(), AccelerometerHandler);
    gMotionManager->accelerometerUpdateInterval = 1.0f / float(frequency);
}

void StopGyroscope()
{
    if (!gMotionManager)
        return;
    gMotionManager->stopGyroUpdates();
    gMotionManager->stopDeviceMotionUpdates();
}

void ShutdownMotionSensors()
{
    if (gMotionManager)
    {
        gMotionManager->stopGyroUpdates();
        gMotionManager->stopDeviceMotionUpdates();
        gMotionManager->stopAccelerometerUpdates();
        gMotionManager.reset();
    }
    gAccelerometerQueue.reset();
}

void PollMotionSensors()
{
    const hostos::GyroData* gyro = gMotionManager ? gMotionManager->gyroData() : nullptr;
    const hostos::DeviceMotion* motion = gMotionManager ? gMotionManager->deviceMotion() : nullptr;
    HandVector(gyro ? &gyro->rotationRate : nullptr, SetGyroRotationRate);
    HandVector(motion ? &motion->rotationRate : nullptr, SetGyroRotationRateUnbiased);
    HandVector(motion ? &motion->userAcceleration : nullptr, SetUserAcceleration);
    HandVector(motion ? &motion->gravity : nullptr, SetGravity);

    Quaternion attitude{0.0f, 0.0f, 0.0f, 1.0f};
    if (motion)
        attitude = {float(motion->attitude.x), float(motion->attitude.y), float(motion->attitude.z),
                    float(motion->attitude.w)};
    const int orientation = GetContentOrientation();
    if (orientation >= 2 && orientation <= 4)
        attitude = Multiply(attitude, kOrientationCorrection[orientation]);
    SetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void SetGyroscopeEnabled(bool enabled)
{
    if (enabled)
        StartMotionSensors();
    else
        StopGyroscope();
}

double GetAccelerometerUpdateInterval()
{
    return gMotionManager && gMotionManager->isAccelerometerActive() ? gMotionManager->accelerometerUpdateInterval : 0.0;
}
