// The UI graphics' C# case tables (KyvexUITests: the .cs files beside this
// one), each in a child process with a player engine of its own over the
// case data (CaseData.txt; see Classes/App/Testing/PlayerCaseTables.h).
#include <gtest/gtest.h>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"

namespace
{
void Table(const char* table)
{
    ExpectCaseTableHolds({BuildTreePath(KYVEX_UI_CASE_BUNDLE), "KyvexUITests.dll", "KyvexUITests"}, table);
}

TEST(UIGraphicsCases, VertexHelperStreamsAndRoundTrip) { Table("VertexHelperCases"); }
TEST(UIGraphicsCases, ColourAndFloatTweensAndTheirRunner) { Table("TweenCases"); }
TEST(UIGraphicsCases, GraphicDirtyRulesRebuildHitTestAndRegistry) { Table("GraphicCases"); }
TEST(UIGraphicsCases, StencilMaterialsMaskingAndCulling) { Table("MaskingCases"); }
TEST(UIGraphicsCases, ImageMeshesPropertiesAndHitTests) { Table("ImageCases"); }
TEST(UIGraphicsCases, RawImageTextureAndUVRectangle) { Table("RawImageCases"); }
TEST(UIGraphicsCases, TextMeshesSizesAndFontTracking) { Table("TextCases"); }
TEST(UIGraphicsCases, ShadowOutlineAndPositionAsUV1) { Table("MeshEffectCases"); }
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
