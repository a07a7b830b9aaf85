#pragma once
// What the forward loop needs beyond the lights' own set-up: the reset of
// the shadow keywords before and after shadow-receiving draws, and the
// comparison that lets two draws share one pass set-up (the same lights in
// the same order with the same fades).
//
// Threading: main thread.
#include "Runtime/Lighting/LightCulling.h"

struct ShaderKeywordSet;

// "SHADOWS_OFF" on, the other shadow keywords off.
void ResetShadowKeywords(ShaderKeywordSet& keywords);
bool SameForwardLights(const ObjectLightSet& a, const ObjectLightSet& b);
