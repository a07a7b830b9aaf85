/*
 * Holds the starting values of the tunables and thin wrappers over the C heap and formatted
 * output.
 */
#include "Runtime/Physics2D/World/Settings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

float b2PolygonRadius = 0.01f;
float b2VelocityThreshold = 1.0f;
float b2MaxLinearCorrection = 0.2f;
float b2MaxAngularCorrection = 0.13962635f;
float b2MaxTranslation = 100.0f;
// Must remain the square of the value above (100 x 100); nothing here recomputes it, so change
// both together.
float b2MaxTranslationSquared = 10000.0f;
float b2MaxRotation = 157.07964f;
float b2MaxRotationSquared = 24674.012f;
float b2Baumgarte = 0.2f;
float b2ToiBaumgarte = 0.75f;
float b2TimeToSleep = 0.5f;
float b2LinearSleepTolerance = 0.01f;
float b2AngularSleepTolerance = 0.034906589f;

// A failed allocation comes back as null, unchecked.
void* b2Alloc(size_t size)
{
    return std::malloc(size);
}

void b2Free(void* memory)
{
    std::free(memory);
}

void b2Log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
