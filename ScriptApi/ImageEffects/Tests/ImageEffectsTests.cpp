// The image effects' C# case tables (KyvexImageEffectsTests: the .cs files
// beside this one), each in a child process with a player engine of its own
// over the case data (CaseData.txt; see Classes/App/Testing/PlayerCaseTables.h),
// with the blit recorder below bound for them.
#include <gtest/gtest.h>

#include "Classes/App/Testing/PlayerCaseTables.h"
#include "Runtime/Foundation/Testing/BuildTreePath.h"
#include "Runtime/Mono/Bindings/ScriptBlitObserver.h"
#include "Runtime/Mono/ScriptingBindings.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingUTF.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace
{
// The blit recorder: one line a blit or temporary, textures by the names
// the table gave them ("src", "dst") or, for temporaries, "t1", "t2", ... in
// the order they were handed out; the screen is "screen".
struct BlitRecorder
{
    // Each entry ends in a newline, so a table can compare the whole run as one text.
    std::string lines;
    // Keyed by instance ID, so the recorder holds no pointer to a texture that may be destroyed
    // before the lines are read.
    std::map<int, std::string> names;
    std::set<int> liveTemporaries;
    // Counts what was handed out and does not go down on a release: get, release, get gives t1 and
    // then t2.
    int temporaries = 0;

    std::string Name(const Object* texture) const
    {
        if (texture == nullptr)
            return "screen";
        // A texture the table did not name appears as its instance ID, for example "#412", which
        // makes an unexpected texture stand out in the lines.
        const auto found = names.find(texture->GetInstanceID());
        return found != names.end() ? found->second : "#" + std::to_string(texture->GetInstanceID());
    }
};
// The observer is a plain function without a user argument, so the recording has to be reachable
// from here.
BlitRecorder g_Recorder;

std::string Offsets(const ScriptBlitEvent& event)
{
    std::string text;
    char buffer[64];
    for (int i = 0; i < event.tapCount; ++i)
    {
        // The taps lie flat as x, y pairs: tap 1 is taps[2] and taps[3]. %g prints 1.0 as "1" and
        // keeps six significant digits, so offsets 0.5 and -1 give " 0.5,-1". Two such numbers fit
        // well within the 64 characters.
        std::snprintf(buffer, sizeof(buffer), " %g,%g", event.taps[2 * i], event.taps[2 * i + 1]);
        text += buffer;
    }
    return text;
}

// A compute buffer by its shape: "count x stride".
std::string BufferShape(const ComputeBuffer* buffer)
{
    if (buffer == nullptr)
        return "none";
    return std::to_string(buffer->GetCount()) + "x" + std::to_string(buffer->GetStride());
}

void Record(const ScriptBlitEvent& event)
{
    BlitRecorder& r = g_Recorder;
    // Both names are taken before the switch changes the maps. A release therefore prints the name
    // the temporary had until now, while a newly handed out one must use its new name instead of
    // this one. Kinds that concern buffers ignore both.
    const std::string from = r.Name(event.source), to = r.Name(event.destination);
    switch (event.kind)
    {
    case ScriptBlitEvent::kPlainCopy:
        r.lines += "copy " + from + " -> " + to + "\n";
        break;
    case ScriptBlitEvent::kMaterialBlit:
        // A missing material is reported ahead of the pass; a negative pass stands for all of
        // them. Pass 2 from src to t1 gives "blit src -> t1 pass 2".
        r.lines += "blit " + from + " -> " + to +
                   (event.material == nullptr ? std::string(" no material")
                                              : event.pass < 0 ? std::string(" all") : " pass " + std::to_string(event.pass)) +
                   "\n";
        break;
    case ScriptBlitEvent::kMultiTap:
        r.lines += "taps " + from + " -> " + to + Offsets(event) + "\n";
        break;
    case ScriptBlitEvent::kGetTemporary:
    {
        // A request that yielded no texture is still recorded, under ID 0, and uses up a number.
        const int id = event.destination ? event.destination->GetInstanceID() : 0;
        const std::string name = "t" + std::to_string(++r.temporaries);
        // Overwrites an earlier name: a texture handed out a second time under the same ID gets a
        // new number, so the lines show each loan separately.
        r.names[id] = name;
        r.liveTemporaries.insert(id);
        r.lines += "get " + name + " " + std::to_string(event.width) + "x" + std::to_string(event.height) + " depth " +
                   std::to_string(event.depthBits) + " format " + std::to_string(event.format) + "\n";
        break;
    }
    case ScriptBlitEvent::kRandomWriteBuffer:
        // pass holds the number of the random write target here, not a shader pass.
        r.lines += "random write " + std::to_string(event.pass) + " " + BufferShape(event.buffer) + "\n";
        break;
    case ScriptBlitEvent::kClearRandomWrites:
        r.lines += "clear random writes\n";
        break;
    case ScriptBlitEvent::kCopyCount:
        r.lines += "copy count " + BufferShape(event.buffer) + " -> " + BufferShape(event.otherBuffer) + " at " +
                   std::to_string(event.offset) + "\n";
        break;
    case ScriptBlitEvent::kIndirectDraw:
        // Here pass carries the topology, and offset is the position in the argument buffer.
        r.lines += "draw indirect topology " + std::to_string(event.pass) + " from " + BufferShape(event.buffer) + " at " +
                   std::to_string(event.offset) + "\n";
        break;
    case ScriptBlitEvent::kReleaseTemporary:
        // Only the live set forgets the texture. Its name stays, so a later blit that still uses
        // the released temporary shows up as, say, "t1". A null texture has no ID to erase, but
        // its release still gets a line.
        if (event.destination != nullptr)
            r.liveTemporaries.erase(event.destination->GetInstanceID());
        r.lines += "release " + to + "\n";
        break;
    }
}

// BlitRecorder.Start(): forget what was recorded and start recording.
void BlitRecorder_Start()
{
    // The names go as well as the lines, so a table must name its textures after Start. The
    // recorder is emptied before the observer is set, so no event lands in the old recording.
    g_Recorder = BlitRecorder();
    SetScriptBlitObserver(Record);
}

// BlitRecorder.Name(texture, name): how lines name the texture.
void BlitRecorder_Name(ScriptingObjectPtr texture, ScriptingStringPtr name)
{
    // A script object without a native texture behind it is skipped. Naming a texture again
    // replaces its name in the lines that follow, not in those already written.
    if (Object* native = ScriptingGetNativeObject<Object>(texture))
        g_Recorder.names[native->GetInstanceID()] = ScriptingStringToUTF8(name);
}

// BlitRecorder.Stop(): stops recording; the lines since Start.
ScriptingStringPtr BlitRecorder_Stop()
{
    // The recording stays readable until the next Start, but a release after this point goes
    // unseen, and LiveTemporaries keeps counting that texture.
    SetScriptBlitObserver(nullptr);
    return ScriptingStringNew(g_Recorder.lines.c_str());
}

// BlitRecorder.LiveTemporaries(): temporaries handed out and not given back.
int BlitRecorder_LiveTemporaries() { return int(g_Recorder.liveTemporaries.size()); }

// ObjectCounter.Named(prefix): live objects, hidden ones too, whose names
// start with the prefix; components are left out (they carry their game
// object's name).
int ObjectCounter_Named(ScriptingStringPtr prefix)
{
    const std::string start = ScriptingStringToUTF8(prefix);
    std::vector<Object*> objects;
    // Asking for the base class lists objects of all kinds, so materials, meshes and textures an
    // effect left behind are counted too.
    Object::FindObjectsOfType(kClassID_Object, objects, false);
    int count = 0;
    // The match is case-sensitive and only at the start: prefix "Bloom" counts "BloomMaterial" but
    // not "MyBloom". A name shorter than the prefix does not match, and an empty prefix matches
    // all names.
    for (Object* object : objects)
        if (!object->IsDerivedFromClassID(kClassID_Component) &&
            std::string(object->GetName()).compare(0, start.size(), start) == 0)
            ++count;
    return count;
}

void AddRecorderBindings()
{
    // The text before the colons is the C# namespace and class, and it must match the script
    // declaration exactly.
    ScriptingAddInternalCall("KyvexImageEffectsTests.ObjectCounter::Named", SCRIPTING_BINDING(ObjectCounter_Named));
    ScriptingAddInternalCall("KyvexImageEffectsTests.BlitRecorder::Start", SCRIPTING_BINDING(BlitRecorder_Start));
    ScriptingAddInternalCall("KyvexImageEffectsTests.BlitRecorder::Name", SCRIPTING_BINDING(BlitRecorder_Name));
    ScriptingAddInternalCall("KyvexImageEffectsTests.BlitRecorder::Stop", SCRIPTING_BINDING(BlitRecorder_Stop));
    ScriptingAddInternalCall("KyvexImageEffectsTests.BlitRecorder::LiveTemporaries",
                             SCRIPTING_BINDING(BlitRecorder_LiveTemporaries));
}

// deviceLevel 3: the device at OpenGL ES 3.1, which reports compute.
void Table(const char* table, int deviceLevel = 0)
{
    PlayerCaseTables tables{BuildTreePath(KYVEX_IMAGE_EFFECTS_CASE_BUNDLE), "KyvexImageEffectsTests.dll",
                            "KyvexImageEffectsTests"};
    // Handed over instead of called here, since the engine that needs the bindings lives in the
    // child process.
    tables.addBindings = AddRecorderBindings;
    tables.deviceLevel = deviceLevel;
    ExpectCaseTableHolds(tables, table);
}

// Each test names one C# table class and runs it in its own child, so recorder state does not
// carry over between tests.
TEST(ImageEffectsCases, BaseContractSupportChecksAndMaterials) { Table("BaseCases"); }
TEST(ImageEffectsCases, SimpleEffectsSequencesAndPixels) { Table("SimpleEffectCases"); }
TEST(ImageEffectsCases, DistortionAndBlurSequencesAndPixels) { Table("DistortionBlurCases"); }
TEST(ImageEffectsCases, DrawingHelpersAndGridMeshes) { Table("DrawingCases"); }
TEST(ImageEffectsCases, LensColourCorrectionAndContrastEffects) { Table("LensColourContrastCases"); }
TEST(ImageEffectsCases, CurvesCreasesAndEdges) { Table("CurvesEdgeCases"); }
TEST(ImageEffectsCases, BloomAndOptimizedBloom) { Table("BloomCases"); }
TEST(ImageEffectsCases, AntialiasingModes) { Table("AntialiasingCases"); }
TEST(ImageEffectsCases, GrainNoiseAndScratches) { Table("NoiseCases"); }
TEST(ImageEffectsCases, TonemappingOperatorsAndAdaptation) { Table("TonemapCases"); }
TEST(ImageEffectsCases, SunShaftsRoundsAndSky) { Table("SunShaftsCases"); }
TEST(ImageEffectsCases, GlobalFogParametersAndPlanes) { Table("GlobalFogCases"); }
TEST(ImageEffectsCases, AmbientOcclusionChecksSequencesAndCrease) { Table("OcclusionCases"); }
TEST(ImageEffectsCases, AmbientObscuranceSequences) { Table("ObscuranceCases"); }
// This table and the lens blur one ask for level 3, since their effects need a device that reports
// compute.
TEST(ImageEffectsCases, CameraMotionBlurFiltersAndHiddenCamera) { Table("MotionBlurCases", 3); }
TEST(ImageEffectsCases, LensBlurFilterSpritesAndComputeBuffers) { Table("LensBlurCases", 3); }
TEST(ImageEffectsCases, LegacyDepthOfFieldSizesBokehAndForeground) { Table("LegacyDepthOfFieldCases"); }
TEST(ImageEffectsCases, PlanarWaterReflectionRefractionAndScrolling) { Table("WaterCases"); }
TEST(ImageEffectsCases, TiledWaterQualityTilesAndReflection) { Table("TiledWaterCases"); }
}

int main(int argc, char** argv)
{
    // Takes the framework's own flags out of argv before the tests run.
    testing::InitGoogleTest(&argc, argv);
    // The result is non-zero when a test failed, and returning it is what tells the caller.
    return RUN_ALL_TESTS();
}
