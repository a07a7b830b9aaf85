// Bindings of the UI module: KyvexEngine.Canvas, CanvasGroup and
// CanvasRenderer over the native canvas components, and the three
// screen-point operations of KyvexEngine.RectTransformUtility. Every
// instance binding raises NullReferenceException (empty message) for a null
// or destroyed receiver and changes nothing; other object arguments that are
// null or destroyed are passed on as none.
#include <cstdint>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Color/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/Bindings/CoreBindingRegistration.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Player/Transform/RectTransform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Textures/Texture.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/ScreenPointUtility.h"

namespace
{
using UI::Canvas;
using UI::CanvasGroup;
using UI::CanvasRenderer;

// Receiver lookup for the Canvas bindings. It returns a reference, so each binding can chain its
// one call onto it, and when the lookup raises, that call is not reached.
Canvas& CanvasOf(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<Canvas>(self); }

// The mode goes to the script as its number; this table has no setter for it.
int Canvas_get_renderMode(ScriptingObjectPtr self) { return CanvasOf(self).GetRenderMode(); }
// Script booleans travel as one byte, so the native bool is widened to 0 or 1 here and in the
// other boolean getters.
uint8_t Canvas_get_isRootCanvas(ScriptingObjectPtr self) { return CanvasOf(self).IsRootCanvas(); }
// The camera is handed out as its script object, not as a native address.
ScriptingObjectPtr Canvas_get_worldCamera(ScriptingObjectPtr self) { return ScriptingWrapperFor(CanvasOf(self).GetWorldCamera()); }
float Canvas_get_scaleFactor(ScriptingObjectPtr self) { return CanvasOf(self).GetScaleFactor(); }
void Canvas_set_scaleFactor(ScriptingObjectPtr self, float value) { CanvasOf(self).SetScaleFactor(value); }
float Canvas_get_referencePixelsPerUnit(ScriptingObjectPtr self) { return CanvasOf(self).GetReferencePixelsPerUnit(); }
void Canvas_set_referencePixelsPerUnit(ScriptingObjectPtr self, float value) { CanvasOf(self).SetReferencePixelsPerUnit(value); }
uint8_t Canvas_get_pixelPerfect(ScriptingObjectPtr self) { return CanvasOf(self).GetPixelPerfect(); }
// The cast settles the width the script sees; render order can be read but not set from here.
int Canvas_get_renderOrder(ScriptingObjectPtr self) { return static_cast<int>(CanvasOf(self).GetRenderOrder()); }
uint8_t Canvas_get_overrideSorting(ScriptingObjectPtr self) { return CanvasOf(self).GetOverrideSorting(); }
// Comparing with 0 accepts any non-zero byte as true, so 1 and 255 mean the same; the other
// boolean setters do likewise.
void Canvas_set_overrideSorting(ScriptingObjectPtr self, uint8_t value) { CanvasOf(self).SetOverrideSorting(value != 0); }
int Canvas_get_sortingOrder(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingOrder(); }
// The order is passed on in 16 bits although the script supplies 32. Values from -32768 to 32767
// arrive unchanged; beyond that only the low 16 bits survive, so 40000 becomes -25536.
void Canvas_set_sortingOrder(ScriptingObjectPtr self, int value) { CanvasOf(self).SetSortingOrder(static_cast<int16_t>(value)); }
int Canvas_get_sortingLayerID(ScriptingObjectPtr self) { return CanvasOf(self).GetSortingLayerID(); }
// Unlike the sorting order, the layer ID keeps its full int width.
void Canvas_set_sortingLayerID(ScriptingObjectPtr self, int value) { CanvasOf(self).SetSortingLayerID(value); }
// A separate number from the layer ID above, and read-only: scripts change the layer through its
// ID.
int Canvas_get_cachedSortingLayerValue(ScriptingObjectPtr self) { return CanvasOf(self).GetCachedSortingLayerValue(); }
// Has no receiver, so the null-receiver exception cannot arise here.
ScriptingObjectPtr Canvas_GetDefaultCanvasMaterial() { return ScriptingWrapperFor(Canvas::GetDefaultCanvasMaterial()); }

// Same lookup as CanvasOf, for groups. Alpha is the one group property with a setter below; the
// three flags are read-only.
CanvasGroup& GroupOf(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<CanvasGroup>(self); }

float CanvasGroup_get_alpha(ScriptingObjectPtr self) { return GroupOf(self).GetAlpha(); }
// The value is forwarded as given, with no clamping to 0..1 at this level.
void CanvasGroup_set_alpha(ScriptingObjectPtr self, float value) { GroupOf(self).SetAlpha(value); }
uint8_t CanvasGroup_get_interactable(ScriptingObjectPtr self) { return GroupOf(self).GetInteractable(); }
uint8_t CanvasGroup_get_blocksRaycasts(ScriptingObjectPtr self) { return GroupOf(self).GetBlocksRaycasts(); }
uint8_t CanvasGroup_get_ignoreParentGroups(ScriptingObjectPtr self) { return GroupOf(self).GetIgnoreParentGroups(); }

// Same lookup again, for renderers. Bindings that also take a second script object keep the result
// in a local instead of chaining on it.
CanvasRenderer& RendererOf(ScriptingObjectPtr self) { return ScriptingGetNativeReceiver<CanvasRenderer>(self); }

// The colour arrives by pointer but GetColor returns it by value, which is why the table lists
// this one with the INTERNAL_CALL_ prefix and GetColor without it.
void CanvasRenderer_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color) { RendererOf(self).SetColor(*color); }
ColorRGBAf CanvasRenderer_GetColor(ScriptingObjectPtr self) { return RendererOf(self).GetColor(); }
// The rectangle is read through the caller's pointer during the call; DisableRectClipping is the
// counterpart that needs no rectangle.
void CanvasRenderer_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect) { RendererOf(self).EnableRectClipping(*rect); }
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self) { RendererOf(self).DisableRectClipping(); }
// The flag, popMaterialCount and SetPopMaterial are forwarded separately from the ordinary
// material calls, so setting one group here does not touch the other.
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, uint8_t value) { RendererOf(self).SetHasPopInstruction(value != 0); }
int CanvasRenderer_get_materialCount(ScriptingObjectPtr self) { return RendererOf(self).GetMaterialCount(); }
// The count goes through as given; this binding applies no range rule of its own.
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int count) { RendererOf(self).SetMaterialCount(count); }
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int index)
{
    // Resolving the receiver in its own statement fixes the order: a dead receiver raises before
    // the material is looked up. In a single expression, C++ before C++17 leaves that order open.
    CanvasRenderer& renderer = RendererOf(self);
    // A null or destroyed material arrives as a null pointer, so a script can ask for a slot with
    // no material; the index is forwarded as given.
    renderer.SetMaterial(ScriptingGetNativeObject<Kyvex::Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int count) { RendererOf(self).SetPopMaterialCount(count); }
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int index)
{
    // Receiver first, for the same reason as in CanvasRenderer_SetMaterial.
    CanvasRenderer& renderer = RendererOf(self);
    renderer.SetPopMaterial(ScriptingGetNativeObject<Kyvex::Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = RendererOf(self);
    // The lookup asks for the shared Texture type, so the binding is not tied to one kind of
    // texture; null is passed on as no texture.
    renderer.SetTexture(ScriptingGetNativeObject<Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    CanvasRenderer& renderer = RendererOf(self);
    // A null or destroyed mesh reaches the renderer as a null pointer instead of raising.
    renderer.SetMesh(ScriptingGetNativeObject<Mesh>(mesh));
}
void CanvasRenderer_Clear(ScriptingObjectPtr self) { RendererOf(self).Clear(); }
uint8_t CanvasRenderer_get_cull(ScriptingObjectPtr self) { return RendererOf(self).GetCull(); }
// Stores the script's choice, which get_cull above reads back as 0 or 1.
void CanvasRenderer_set_cull(ScriptingObjectPtr self, uint8_t value) { RendererOf(self).SetCull(value != 0); }
// Depth and hasMoved are values that scripts can only read; no setter is registered for either.
int CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self) { return RendererOf(self).GetAbsoluteDepth(); }
uint8_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self) { return RendererOf(self).HasMoved(); }

// A static operation: rect is an ordinary argument, not a receiver, so a null or destroyed one
// does not raise here but is passed on as a null pointer, and so is the camera.
uint8_t RectTransformUtility_RectangleContainsScreenPoint(ScriptingObjectPtr rect, const Vector2f* screenPoint, ScriptingObjectPtr camera)
{
    // The screen point is dereferenced directly, so its address must be valid even when both
    // objects are none.
    return UI::RectangleContainsScreenPoint(ScriptingGetNativeObject<UI::RectTransform>(rect), *screenPoint,
                                            ScriptingGetNativeObject<Camera>(camera));
}

// The element is looked up as a plain Transform, while the other two operations require a
// RectTransform. The answer is worked out before result is assigned.
void RectTransformUtility_PixelAdjustPoint(const Vector2f* point, ScriptingObjectPtr element, ScriptingObjectPtr canvas, Vector2f* result)
{
    *result = UI::PixelAdjustPoint(*point, ScriptingGetNativeObject<Transform>(element), ScriptingGetNativeObject<Canvas>(canvas));
}

// Returns the rectangle by value and is registered under its plain name, unlike the other two
// operations, which are listed with INTERNAL_CALL_.
Rectf RectTransformUtility_PixelAdjustRect(ScriptingObjectPtr rect, ScriptingObjectPtr canvas)
{
    return UI::PixelAdjustRect(ScriptingGetNativeObject<UI::RectTransform>(rect), ScriptingGetNativeObject<Canvas>(canvas));
}

// One row of the table: a managed method and the native function that serves it. It owns neither
// pointer.
struct Binding
{
    // The full "Namespace.Class::Method" text, because the table covers four managed classes and
    // no single prefix would fit.
    const char* name;
    // The function's type is lost here, so a changed parameter list must be matched by hand in the
    // managed declaration.
    const void* function;
};

// A new binding needs a row here as well as its function: the functions are local to this source
// file, and the loop below registers only what is listed. The names are string literals and last
// for the whole run.
const Binding kBindings[] = {
    {"KyvexEngine.Canvas::get_renderMode", SCRIPTING_BINDING(Canvas_get_renderMode)},
    {"KyvexEngine.Canvas::get_isRootCanvas", SCRIPTING_BINDING(Canvas_get_isRootCanvas)},
    {"KyvexEngine.Canvas::get_worldCamera", SCRIPTING_BINDING(Canvas_get_worldCamera)},
    {"KyvexEngine.Canvas::get_scaleFactor", SCRIPTING_BINDING(Canvas_get_scaleFactor)},
    {"KyvexEngine.Canvas::set_scaleFactor", SCRIPTING_BINDING(Canvas_set_scaleFactor)},
    {"KyvexEngine.Canvas::get_referencePixelsPerUnit", SCRIPTING_BINDING(Canvas_get_referencePixelsPerUnit)},
    {"KyvexEngine.Canvas::set_referencePixelsPerUnit", SCRIPTING_BINDING(Canvas_set_referencePixelsPerUnit)},
    {"KyvexEngine.Canvas::get_pixelPerfect", SCRIPTING_BINDING(Canvas_get_pixelPerfect)},
    {"KyvexEngine.Canvas::get_renderOrder", SCRIPTING_BINDING(Canvas_get_renderOrder)},
    {"KyvexEngine.Canvas::get_overrideSorting", SCRIPTING_BINDING(Canvas_get_overrideSorting)},
    {"KyvexEngine.Canvas::set_overrideSorting", SCRIPTING_BINDING(Canvas_set_overrideSorting)},
    {"KyvexEngine.Canvas::get_sortingOrder", SCRIPTING_BINDING(Canvas_get_sortingOrder)},
    {"KyvexEngine.Canvas::set_sortingOrder", SCRIPTING_BINDING(Canvas_set_sortingOrder)},
    {"KyvexEngine.Canvas::get_sortingLayerID", SCRIPTING_BINDING(Canvas_get_sortingLayerID)},
    {"KyvexEngine.Canvas::set_sortingLayerID", SCRIPTING_BINDING(Canvas_set_sortingLayerID)},
    {"KyvexEngine.Canvas::get_cachedSortingLayerValue", SCRIPTING_BINDING(Canvas_get_cachedSortingLayerValue)},
    {"KyvexEngine.Canvas::GetDefaultCanvasMaterial", SCRIPTING_BINDING(Canvas_GetDefaultCanvasMaterial)},
    {"KyvexEngine.CanvasGroup::get_alpha", SCRIPTING_BINDING(CanvasGroup_get_alpha)},
    {"KyvexEngine.CanvasGroup::set_alpha", SCRIPTING_BINDING(CanvasGroup_set_alpha)},
    {"KyvexEngine.CanvasGroup::get_interactable", SCRIPTING_BINDING(CanvasGroup_get_interactable)},
    {"KyvexEngine.CanvasGroup::get_blocksRaycasts", SCRIPTING_BINDING(CanvasGroup_get_blocksRaycasts)},
    {"KyvexEngine.CanvasGroup::get_ignoreParentGroups", SCRIPTING_BINDING(CanvasGroup_get_ignoreParentGroups)},
    {"KyvexEngine.CanvasRenderer::INTERNAL_CALL_SetColor", SCRIPTING_BINDING(CanvasRenderer_SetColor)},
    {"KyvexEngine.CanvasRenderer::GetColor", SCRIPTING_BINDING(CanvasRenderer_GetColor)},
    {"KyvexEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping", SCRIPTING_BINDING(CanvasRenderer_EnableRectClipping)},
    {"KyvexEngine.CanvasRenderer::DisableRectClipping", SCRIPTING_BINDING(CanvasRenderer_DisableRectClipping)},
    {"KyvexEngine.CanvasRenderer::set_hasPopInstruction", SCRIPTING_BINDING(CanvasRenderer_set_hasPopInstruction)},
    {"KyvexEngine.CanvasRenderer::get_materialCount", SCRIPTING_BINDING(CanvasRenderer_get_materialCount)},
    {"KyvexEngine.CanvasRenderer::set_materialCount", SCRIPTING_BINDING(CanvasRenderer_set_materialCount)},
    {"KyvexEngine.CanvasRenderer::SetMaterial", SCRIPTING_BINDING(CanvasRenderer_SetMaterial)},
    {"KyvexEngine.CanvasRenderer::set_popMaterialCount", SCRIPTING_BINDING(CanvasRenderer_set_popMaterialCount)},
    {"KyvexEngine.CanvasRenderer::SetPopMaterial", SCRIPTING_BINDING(CanvasRenderer_SetPopMaterial)},
    {"KyvexEngine.CanvasRenderer::SetTexture", SCRIPTING_BINDING(CanvasRenderer_SetTexture)},
    {"KyvexEngine.CanvasRenderer::SetMesh", SCRIPTING_BINDING(CanvasRenderer_SetMesh)},
    {"KyvexEngine.CanvasRenderer::Clear", SCRIPTING_BINDING(CanvasRenderer_Clear)},
    {"KyvexEngine.CanvasRenderer::get_cull", SCRIPTING_BINDING(CanvasRenderer_get_cull)},
    {"KyvexEngine.CanvasRenderer::set_cull", SCRIPTING_BINDING(CanvasRenderer_set_cull)},
    {"KyvexEngine.CanvasRenderer::get_absoluteDepth", SCRIPTING_BINDING(CanvasRenderer_get_absoluteDepth)},
    {"KyvexEngine.CanvasRenderer::get_hasMoved", SCRIPTING_BINDING(CanvasRenderer_get_hasMoved)},
    {"KyvexEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
     SCRIPTING_BINDING(RectTransformUtility_RectangleContainsScreenPoint)},
    {"KyvexEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint", SCRIPTING_BINDING(RectTransformUtility_PixelAdjustPoint)},
    {"KyvexEngine.RectTransformUtility::PixelAdjustRect", SCRIPTING_BINDING(RectTransformUtility_PixelAdjustRect)},
};
}

void RegisterUIBindings()
{
    // The names are already complete, so they are passed straight on without building a string for
    // each row.
    for (const Binding& binding : kBindings)
        ScriptingAddInternalCall(binding.name, binding.function);
}
