// The UI event tables (KyvexUIEventTests: the .cs files beside this one),
// each in a child process with a player engine of its own over the case
// data (CaseData.txt; see Classes/App/Testing/PlayerCaseTables.h), with
// the stand-ins of UIEventsStandIns.h.
#include <gtest/gtest.h>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "ScriptApi/Tests/UIEvents/UIEventsStandIns.h"

namespace
{
// Each test below passes the name of one case table through here. The description is built afresh
// on each call, so no setting carries over from one test to the next.
void Table(const char* table)
{
    // The last two values are both plain strings, the DLL's file name and then the same name
    // without its extension, so swapping them would still compile.
    PlayerCaseTables tables{BuildTreePath(KYVEX_UI_EVENT_CASE_BUNDLE), "KyvexUIEventTests.dll", "KyvexUIEventTests"};
    // Only the function's address is stored here, and it must be set before the tables are handed
    // on below.
    tables.addBindings = RegisterUIEventStandInBindings;
    ExpectCaseTableHolds(tables, table);
}

// The compiler can't check these table names, so renaming a table means changing its string here
// too.
TEST(UIEventCases, EventDataAndDispatch) { Table("ExecuteEventsCases"); }
TEST(UIEventCases, EventSystemModulesSelectionAndResultOrder) { Table("EventSystemCases"); }
TEST(UIEventCases, PhysicsAndGraphicRaycasters) { Table("RaycasterCases"); }
TEST(UIEventCases, PointerAndTouchInputModules) { Table("TouchInputCases"); }
TEST(UIEventCases, ColourBlockSelectableAndButton) { Table("SelectableCases"); }
TEST(UIEventCases, LayoutGroupsFittersAndLayoutElement) { Table("LayoutCases"); }
TEST(UIEventCases, CanvasScaler) { Table("CanvasScalerCases"); }
TEST(UIEventCases, RectMask2D) { Table("RectMask2DCases"); }
TEST(UIEventCases, Scrollbar) { Table("ScrollbarCases"); }
TEST(UIEventCases, ScrollRect) { Table("ScrollRectCases"); }
TEST(UIEventCases, TogglesAndToggleGroups) { Table("ToggleCases"); }
TEST(UIEventCases, SliderValuesVisualsAndPointer) { Table("SliderCases"); }
TEST(UIEventCases, InputField) { Table("InputFieldCases"); }
TEST(UIEventCases, EventTrigger) { Table("EventTriggerCases"); }
TEST(UIEventCases, StandaloneInputModule) { Table("StandaloneInputCases"); }
TEST(UIEventCases, DropdownAndItsList) { Table("DropdownCases"); }
TEST(UIEventCases, DefaultControls) { Table("DefaultControlsCases"); }
}

int main(int argc, char** argv)
{
    // GoogleTest takes its own flags out of argv here, so this must precede the run:
    // --gtest_filter=UIEventCases.ScrollRect then runs that test alone.
    testing::InitGoogleTest(&argc, argv);
    // Nonzero when a test fails, which makes the process exit code report it.
    return RUN_ALL_TESTS();
}
