#pragma once
// The device's motion sensors as the engine's input: gyroscope and device
// motion are polled once per frame into the sensor store, accelerometer
// samples arrive on an operation queue of their own and go to the engine's
// acceleration queue. Every planar vector is turned into the content
// orientation; the attitude gets the orientation's correction.
// Threading: main thread, except the accelerometer handler (its queue).

// Set by the program entry before the application loop; gyro and device
// motion start only while it is set.
void EnableHostFeatures();
void StartMotionSensors();
void StopGyroscope();
void ShutdownMotionSensors();
void PollMotionSensors();
// The script binding's switch of the one gyroscope.
void SetGyroscopeEnabled(bool enabled);
// The accelerometer's update interval in seconds; 0 while it does not run.
double GetAccelerometerUpdateInterval();
