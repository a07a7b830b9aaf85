// Bindings of KyvexEngine.Time and KyvexEngine.Random: the time manager's
// clocks, and the engine's one random generator. Main thread only; the time
// bindings read 0 before the time manager is loaded.
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Objects/Managers/TimeManager.h"

namespace
{
// Runs read on the time manager, or returns a value-initialised Result, which is 0 for float and
// int. Callers spell out Result because it cannot be deduced from a lambda; once it is fixed, a
// lambda converts to the function pointer, provided that it captures nothing.
template <typename Result>
Result FromTimeManager(Result (*read)(const TimeManager&))
{
    // Looked up again on each call, so a manager loaded later is seen by the next read.
    const TimeManager* time = GetTimeManagerPtr();
    return time ? read(*time) : Result();
}

float Time_get_time()
{
    // The explicit float() also sets the lambda's return type, which has to equal Result for the
    // conversion to a function pointer.
    return FromTimeManager<float>([](const TimeManager& t) { return float(t.GetCurTime()); });
}

float Time_get_timeSinceLevelLoad()
{
    return FromTimeManager<float>([](const TimeManager& t) { return float(t.GetTimeSinceLevelLoad()); });
}

float Time_get_deltaTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return t.GetDeltaTime(); });
}

// Backed by GetRealtimeSinceStartup, while get_realtimeSinceStartup below uses GetRealtime; the
// names do not pair up.
float Time_get_unscaledTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return float(t.GetRealtimeSinceStartup()); });
}

float Time_get_unscaledDeltaTime()
{
    return FromTimeManager<float>([](const TimeManager& t) { return float(t.GetUnscaledDeltaTime()); });
}

int Time_get_frameCount()
{
    return FromTimeManager<int>([](const TimeManager& t) { return t.GetFrameCount(); });
}

float Time_get_realtimeSinceStartup()
{
    return FromTimeManager<float>([](const TimeManager& t) { return float(t.GetRealtime()); });
}

// Each read advances the shared generator, so it also shifts what Random_Range returns next.
float Random_get_value()
{
    return GetGlobalRandomState().NextFloat();
}

// The shared generator starts again from the seed.
void Random_set_seed(int seed) { GetGlobalRandomState().Seed(uint32_t(seed)); }

// f = 0 gives max, f = 1 gives min.
float Random_Range(float min, float max)
{
    // One draw per call, even when min equals max.
    const float f = GetGlobalRandomState().NextFloat();
    // With min 2, max 10 and f = 0.25 this gives 0.5 + 7.5 = 8.
    return f * min + (1.0f - f) * max;
}
}

void RegisterTimeBindings()
{
    // Names are written in full because two managed classes are registered here.
    ScriptingAddInternalCall("KyvexEngine.Time::get_time", SCRIPTING_BINDING(Time_get_time));
    ScriptingAddInternalCall("KyvexEngine.Time::get_timeSinceLevelLoad", SCRIPTING_BINDING(Time_get_timeSinceLevelLoad));
    ScriptingAddInternalCall("KyvexEngine.Time::get_deltaTime", SCRIPTING_BINDING(Time_get_deltaTime));
    ScriptingAddInternalCall("KyvexEngine.Time::get_unscaledTime", SCRIPTING_BINDING(Time_get_unscaledTime));
    ScriptingAddInternalCall("KyvexEngine.Time::get_unscaledDeltaTime", SCRIPTING_BINDING(Time_get_unscaledDeltaTime));
    ScriptingAddInternalCall("KyvexEngine.Time::get_frameCount", SCRIPTING_BINDING(Time_get_frameCount));
    ScriptingAddInternalCall("KyvexEngine.Time::get_realtimeSinceStartup",
                             SCRIPTING_BINDING(Time_get_realtimeSinceStartup));
    ScriptingAddInternalCall("KyvexEngine.Random::get_value", SCRIPTING_BINDING(Random_get_value));
    ScriptingAddInternalCall("KyvexEngine.Random::Range", SCRIPTING_BINDING(Random_Range));
    ScriptingAddInternalCall("KyvexEngine.Random::set_seed", SCRIPTING_BINDING(Random_set_seed));
}
