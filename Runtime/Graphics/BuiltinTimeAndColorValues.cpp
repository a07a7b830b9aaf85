/*
 * Computes the time and colour-space shader vectors and copies them into the current device's
 * built-in values. SetBuiltinTimeAndColorValues gathers the time, the deltas and the active colour
 * space, passes them to ComputeBuiltinTimeAndColorVectors, which touches no shared state, and
 * stores the results in slots found by name. The kNamedVectors table ties each shader name to a
 * struct field and drives both the slot lookup and the copy.
 */
#include "Runtime/Graphics/BuiltinTimeAndColorValues.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Managers/TimeManager.h"

namespace
{
constexpr float kPi = 3.1415927f;

// The lower bound keeps the reciprocals in deltaTime finite: a delta of 0 becomes 0.005 with
// reciprocal 200, and a one-second hitch becomes 0.2 with reciprocal 5.
float ClampDelta(float seconds)
{
    return std::clamp(seconds, 0.005f, 0.2f);
}

// The vector's place in the built-in table (read from the table itself, so
// it does not need the name lookup index); -1 when missing.
int VectorIndex(const char* name)
{
    // Null entries are skipped because strcmp needs a real string; the first match wins.
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        if (const char* entry = GetBuiltinVectorName(i); entry != nullptr && std::strcmp(entry, name) == 0)
            return i;
    return -1;
}

// The vectors the frame sets, by their built-in names.
struct NamedVector
{
    const char* name;
    // Pointer to member, so the copy loop can read the matching field of whichever struct instance
    // was just computed.
    BuiltinVector BuiltinTimeAndColorVectors::*member;
};
constexpr NamedVector kNamedVectors[] = {
    {"_Time", &BuiltinTimeAndColorVectors::time},
    {"_SinTime", &BuiltinTimeAndColorVectors::sinTime},
    {"_CosTime", &BuiltinTimeAndColorVectors::cosTime},
    {"_PiTime", &BuiltinTimeAndColorVectors::piTime},
    {"kyvex_DeltaTime", &BuiltinTimeAndColorVectors::deltaTime},
    {"kyvex_ColorSpaceGrey", &BuiltinTimeAndColorVectors::colorSpaceGrey},
    {"kyvex_ColorSpaceDouble", &BuiltinTimeAndColorVectors::colorSpaceDouble},
    {"kyvex_ColorSpaceLuminance", &BuiltinTimeAndColorVectors::colorSpaceLuminance},
    {"kyvex_LightGammaCorrectionConsts", &BuiltinTimeAndColorVectors::lightGammaCorrectionConsts},
    {"kyvex_ColorSpaceDielectricSpec", &BuiltinTimeAndColorVectors::colorSpaceDielectricSpec},
};

BuiltinVector Splat(float value, float w)
{
    return {value, value, value, w};
}
}

BuiltinTimeAndColorVectors ComputeBuiltinTimeAndColorVectors(float t, float deltaTime, float smoothDeltaTime,
                                                           ColorSpace colorSpace)
{
    const float dt = ClampDelta(deltaTime), sdt = ClampDelta(smoothDeltaTime);
    const bool linear = colorSpace == kLinearColorSpace;
    BuiltinTimeAndColorVectors v;
    v.time = {t / 20.0f, t, 2.0f * t, 3.0f * t};
    v.sinTime = {std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)};
    v.cosTime = {std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)};
    // fmod keeps the sign of its first argument, so non-negative times wrap into [0, kPi): at t =
    // 2 the second component is 4 - 3.1415927, about 0.858.
    v.piTime = {std::fmod(t, kPi), std::fmod(2.0f * t, kPi), std::fmod(3.0f * t, kPi), std::fmod(4.0f * t, kPi)};
    v.deltaTime = {dt, 1.0f / dt, sdt, 1.0f / sdt};
    v.colorSpaceGrey = Splat(linear ? 0.21404114f : 0.5f, 0.5f);
    v.colorSpaceDouble = Splat(linear ? 4.594794f : 2.0f, 2.0f);
    const float specular = linear ? 0.04000205f : 0.22092226f;
    // The w component is what the specular part leaves over: 0.22092226 outside linear gives about
    // 0.779.
    v.colorSpaceDielectricSpec = Splat(specular, 1.0f - specular);
    v.colorSpaceLuminance = linear ? BuiltinVector{0.039681915f, 0.45802179f, 0.0060965396f, 1.0f}
                                   : BuiltinVector{0.22f, 0.707f, 0.071f, 0.0f};
    // The light correction takes its gamma constants only in a gamma project
    // proper: before the colour space is known it has the linear ones.
    v.lightGammaCorrectionConsts = colorSpace == kGammaColorSpace
                                       ? BuiltinVector{0.5793732f, 0.021774162f, 97.005867f, 0.6002479f}
                                       : BuiltinVector{0.7853982f, 0.15915494f, 8.0f, 0.7978845f};
    return v;
}

void SetBuiltinTimeAndColorValues(float time)
{
    if (!IsGfxDevice())
        return;
    const TimeManager* timeManager = GetTimeManagerPtr();
    float t = time;
    // Zero is a real time and is used as given; only a negative argument asks the time manager,
    // and without a manager it becomes 0.
    if (t < 0.0f)
        t = timeManager != nullptr ? static_cast<float>(timeManager->GetTimeSinceLevelLoad()) : 0.0f;
    // Without a time manager both deltas are 0, which the clamp later turns into 0.005.
    const float dt = timeManager != nullptr ? timeManager->GetDeltaTime() : 0.0f;
    const float sdt = timeManager != nullptr ? timeManager->GetActiveTimeRecord().smoothDeltaTime : 0.0f;
    const BuiltinTimeAndColorVectors v = ComputeBuiltinTimeAndColorVectors(t, dt, sdt, GetActiveColorSpace());

    // The table is fixed: each name's place is looked up once per process.
    static const std::array<int, std::size(kNamedVectors)> indices = [] {
        std::array<int, std::size(kNamedVectors)> found{};
        // found[i] belongs to kNamedVectors[i]; the copy loop below relies on the two sharing this
        // order.
        for (size_t i = 0; i < found.size(); ++i)
            found[i] = VectorIndex(kNamedVectors[i].name);
        return found;
    }();
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // A name missing from the built-in table has index -1 and is skipped, so the other vectors are
    // still written.
    for (size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= 0)
            values.Vector(indices[i]) = v.*kNamedVectors[i].member;
}
