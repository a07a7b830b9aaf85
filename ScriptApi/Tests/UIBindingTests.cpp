// The UI module's bindings: the registered names, and what scripts see of
// them without native objects (UIBindingCases.cs).
#include <gtest/gtest.h>

#include "Runtime/Mono/ScriptingBindings.h"
#include "ScriptApi/Tests/ScriptApiTestHost.h"

namespace
{
// The list holds 17 Canvas, 5 CanvasGroup, 17 CanvasRenderer and 3 RectTransformUtility names.
// Keep entries unique: a duplicate raises the array size but not the number of registered calls.
const char* const kUIBindingNames[] = {
    "KyvexEngine.Canvas::get_renderMode",
    "KyvexEngine.Canvas::get_isRootCanvas",
    "KyvexEngine.Canvas::get_worldCamera",
    "KyvexEngine.Canvas::get_scaleFactor",
    "KyvexEngine.Canvas::set_scaleFactor",
    "KyvexEngine.Canvas::get_referencePixelsPerUnit",
    "KyvexEngine.Canvas::set_referencePixelsPerUnit",
    "KyvexEngine.Canvas::get_pixelPerfect",
    "KyvexEngine.Canvas::get_renderOrder",
    "KyvexEngine.Canvas::get_overrideSorting",
    "KyvexEngine.Canvas::set_overrideSorting",
    "KyvexEngine.Canvas::get_sortingOrder",
    "KyvexEngine.Canvas::set_sortingOrder",
    "KyvexEngine.Canvas::get_sortingLayerID",
    "KyvexEngine.Canvas::set_sortingLayerID",
    "KyvexEngine.Canvas::get_cachedSortingLayerValue",
    "KyvexEngine.Canvas::GetDefaultCanvasMaterial",
    "KyvexEngine.CanvasGroup::get_alpha",
    "KyvexEngine.CanvasGroup::set_alpha",
    "KyvexEngine.CanvasGroup::get_interactable",
    "KyvexEngine.CanvasGroup::get_blocksRaycasts",
    "KyvexEngine.CanvasGroup::get_ignoreParentGroups",
    "KyvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
    "KyvexEngine.CanvasRenderer::GetColor",
    "KyvexEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping",
    "KyvexEngine.CanvasRenderer::DisableRectClipping",
    "KyvexEngine.CanvasRenderer::set_hasPopInstruction",
    "KyvexEngine.CanvasRenderer::get_materialCount",
    "KyvexEngine.CanvasRenderer::set_materialCount",
    "KyvexEngine.CanvasRenderer::SetMaterial",
    "KyvexEngine.CanvasRenderer::set_popMaterialCount",
    "KyvexEngine.CanvasRenderer::SetPopMaterial",
    "KyvexEngine.CanvasRenderer::SetTexture",
    "KyvexEngine.CanvasRenderer::SetMesh",
    "KyvexEngine.CanvasRenderer::Clear",
    "KyvexEngine.CanvasRenderer::get_cull",
    "KyvexEngine.CanvasRenderer::set_cull",
    "KyvexEngine.CanvasRenderer::get_absoluteDepth",
    "KyvexEngine.CanvasRenderer::get_hasMoved",
    "KyvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
    "KyvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
    "KyvexEngine.RectTransformUtility::PixelAdjustRect",
};

// Exactly these 42 names, and no other, under the four UI classes.
TEST(UIBindings, RegisteredNamesAreTheModulesList)
{
    // Finds names that are listed but not registered. EXPECT lets the loop go on, so one run
    // reports every missing name.
    for (const char* name : kUIBindingNames)
        EXPECT_NE(ScriptingLookupInternalCall(name), nullptr) << name;
    // The trailing "::" keeps the classes apart: a bare "KyvexEngine.Canvas" prefix would also
    // take in CanvasGroup and CanvasRenderer, counting their 22 names twice.
    const size_t registered = ScriptingInternalCallCount("KyvexEngine.Canvas::") +
        ScriptingInternalCallCount("KyvexEngine.CanvasGroup::") + ScriptingInternalCallCount("KyvexEngine.CanvasRenderer::") +
        ScriptingInternalCallCount("KyvexEngine.RectTransformUtility::");
    // Finds the opposite case, a binding registered but not listed: one extra CanvasRenderer call
    // passes the loop above, yet gives 43 against 42.
    EXPECT_EQ(registered, std::size(kUIBindingNames));
    // Pins the size itself. Dropping a binding together with its entry would leave both counts
    // equal at 41 and fail only here, so a change to the set must also change this number.
    EXPECT_EQ(std::size(kUIBindingNames), 42u);
}

// Relies on the environment in ScriptApiTestHost.cpp, which must be linked into the same test
// program to have the runtime and KyvexEngineTests.dll loaded by now.
TEST(UIBindings, DeadReceiversRaiseAndNullArgumentsAreNone) { EXPECT_EQ(RunCaseTable("UIBindingCases"), ""); }
}
