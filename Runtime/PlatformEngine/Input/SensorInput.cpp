#include "Runtime/PlatformEngine/Input/SensorInput.h"

#include <mutex>

#include "Runtime/PlatformEngine/Input/TouchInput.h"
#include "Runtime/Player/Input/InputManager.h"

namespace
{
SensorVector3 gRotationRate;
SensorVector3 gRotationRateUnbiased;
SensorVector3 gGravity;
SensorVector3 gUserAcceleration;
float gAttitude[4] = {0.0f, 0.0f, 0.0f, 1.0f};
LocationRecord gLocation;
HeadingRecord gHeading;

struct AccelerationQueue
{
    std::recursive_mutex mutex;
    std::vector<AccelerationEvent> events;
    SensorVector3 lastAcceleration;
    double lastTimestamp = 0.0;
    uint32_t lastFrame = 0;
};

AccelerationQueue& Queue()
{
    static AccelerationQueue queue;
    return queue;
}
}

void SetGyroRotationRate(float x, float y, float z) { gRotationRate = {x, y, z}; }
void SetGyroRotationRateUnbiased(float x, float y, float z) { gRotationRateUnbiased = {x, y, z}; }
void SetGravity(float x, float y, float z) { gGravity = {x, y, z}; }
void SetUserAcceleration(float x, float y, float z) { gUserAcceleration = {x, y, z}; }

void SetAttitude(float x, float y, float z, float w)
{
    gAttitude[0] = x;
    gAttitude[1] = y;
    gAttitude[2] = z;
    gAttitude[3] = w;
}

void SetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy)
{
    gLocation = {timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void SetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    gHeading.magneticHeading = magneticHeading;
    gHeading.trueHeading = trueHeading;
    gHeading.rawX = rawX;
    gHeading.rawY = rawY;
    gHeading.rawZ = rawZ;
    gHeading.timestamp = timestamp;
}

SensorVector3 GetGyroRotationRate() { return gRotationRate; }
SensorVector3 GetGyroRotationRateUnbiased() { return gRotationRateUnbiased; }
SensorVector3 GetGravity() { return gGravity; }
SensorVector3 GetUserAcceleration() { return gUserAcceleration; }

void GetAttitude(float& x, float& y, float& z, float& w)
{
    x = gAttitude[0];
    y = gAttitude[1];
    z = gAttitude[2];
    w = gAttitude[3];
}

LocationRecord GetLastLocation() { return gLocation; }
HeadingRecord GetLastHeading() { return gHeading; }

void QueueAccelerometerSample(float x, float y, float z, double timestamp)
{
    AccelerationQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    const uint32_t frame = GetTouchFrame();
    if (queue.lastFrame != frame)
        ClearAccelerationEvents();
    const float deltaTime = queue.lastTimestamp > 0.0 ? float(timestamp - queue.lastTimestamp) : 0.0f;
    if (queue.events.size() < size_t(kMaxAccelerationEvents))
        queue.events.push_back({x, y, z, deltaTime});
    queue.lastAcceleration = {x, y, z};
    queue.lastTimestamp = timestamp;
    queue.lastFrame = frame;
}

void ClearAccelerationEvents()
{
    AccelerationQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    queue.events.clear();
    queue.lastAcceleration = SensorVector3();
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    AccelerationQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    return queue.events;
}

SensorVector3 GetLastAcceleration()
{
    AccelerationQueue& queue = Queue();
    std::lock_guard<std::recursive_mutex> lock(queue.mutex);
    return queue.lastAcceleration;
}

void SetJoystickAxisValue(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

void SetJoystickKeyState(int keyCode, bool down)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetKeyState(keyCode, down);
}
