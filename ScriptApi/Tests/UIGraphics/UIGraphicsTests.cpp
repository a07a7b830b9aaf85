// The UI graphics' C# case tables (KyvexUITests: the .cs files beside this
// one), each in a child process with a player engine of its own over the
// case data (CaseData.txt; see Classes/App/Testing/PlayerCaseTables.h).
#include <gtest/gtest.h>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <string>

namespace
{
// What a canvas renderer pops after its children, which scripts can only
// set: "pop" or "no pop", the pop material count, then each one's ID.
ScriptingStringPtr RendererProbe_PopState(ScriptingObjectPtr renderer)
{
    const UI::CanvasRenderer& native = ScriptingGetNativeReceiver<UI::CanvasRenderer>(renderer);
    std::string text = native.GetHasPopInstruction() ? "pop" : "no pop";
    text += " " + std::to_string(native.GetPopMaterialCount());
    for (int i = 0; i < native.GetPopMaterialCount(); ++i)
        text += " " + std::to_string(native.GetPopMaterialID(i));
    return ScriptingStringNew(text.c_str());
}

void AddProbeBindings()
{
    ScriptingAddInternalCall("KyvexUITests.RendererProbe::PopState", SCRIPTING_BINDING(RendererProbe_PopState));
}

void Table(const char* table)
{
    PlayerCaseTables tables{BuildTreePath(KYVEX_UI_CASE_BUNDLE), "KyvexUITests.dll", "KyvexUITests"};
    tables.addBindings = AddProbeBindings;
    ExpectCaseTableHolds(tables, table);
}

TEST(UIGraphicsCases, VertexHelperStreamsAndRoundTrip) { Table("VertexHelperCases"); }
TEST(UIGraphicsCases, ColourAndFloatTweensAndTheirRunner) { Table("TweenCases"); }
TEST(UIGraphicsCases, GraphicDirtyRulesRebuildHitTestAndRegistry) { Table("GraphicCases"); }
TEST(UIGraphicsCases, StencilMaterialsMaskingAndCulling) { Table("MaskingCases"); }
TEST(UIGraphicsCases, ImageMeshesPropertiesAndHitTests) { Table("ImageCases"); }
TEST(UIGraphicsCases, RawImageTextureAndUVRectangle) { Table("RawImageCases"); }
TEST(UIGraphicsCases, FilledImageBarsAndRadialWedges) { Table("FilledImageCases"); }
TEST(UIGraphicsCases, MaskStencilMaterialsPopAndRaycastFilter) { Table("MaskCases"); }
TEST(UIGraphicsCases, TextMeshesSizesAndFontTracking) { Table("TextCases"); }
TEST(UIGraphicsCases, ShadowOutlineAndPositionAsUV1) { Table("MeshEffectCases"); }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
