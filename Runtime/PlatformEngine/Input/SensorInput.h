#pragma once
// What the host hands in from the motion sensors and location services: the
// latest reading of each (no history), and the accelerometer samples of the
// current touch frame (at most 120; later ones of the frame are dropped).
// Also the forwards that let the host's game-controller poll set joystick
// axes and keys of the input manager.
// Threading: the setters, getters and forwards run on the main thread;
// QueueAccelerometerSample runs on the host's accelerometer queue thread and
// the sample queue has its own recursive mutex.

#include <cstdint>
#include <vector>

struct SensorVector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct LocationRecord
{
    double timestamp = 0.0;  // seconds since 1 January 1970
    float latitude = 0.0f, longitude = 0.0f, altitude = 0.0f;
    float horizontalAccuracy = 0.0f, verticalAccuracy = 0.0f;
};

struct HeadingRecord
{
    float magneticHeading = 0.0f, trueHeading = 0.0f;
    float headingAccuracy = 0.0f;  // never written on this platform
    float rawX = 0.0f, rawY = 0.0f, rawZ = 0.0f;
    double timestamp = 0.0;
};

struct AccelerationEvent
{
    float x, y, z;
    float deltaTime;  // seconds since the previous sample; 0 for the first
};

constexpr int kMaxAccelerationEvents = 120;

void SetGyroRotationRate(float x, float y, float z);
void SetGyroRotationRateUnbiased(float x, float y, float z);
void SetGravity(float x, float y, float z);
void SetUserAcceleration(float x, float y, float z);
void SetAttitude(float x, float y, float z, float w);
void SetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                     float verticalAccuracy);
void SetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);

SensorVector3 GetGyroRotationRate();
SensorVector3 GetGyroRotationRateUnbiased();
SensorVector3 GetGravity();
SensorVector3 GetUserAcceleration();
void GetAttitude(float& x, float& y, float& z, float& w);
LocationRecord GetLastLocation();
HeadingRecord GetLastHeading();

// Any thread. A sample of a new touch frame first empties the queue.
void QueueAccelerometerSample(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
// A copy of the queued samples and the last sample.
std::vector<AccelerationEvent> GetAccelerationEvents();
SensorVector3 GetLastAcceleration();

// Into the input manager (ignored when there is none).
void SetJoystickAxisValue(int joystick, int axis, float value);
void SetJoystickKeyState(int keyCode, bool down);
