// 500 distinct characters of Liberation Sans at 32 pixels, two ways in the
// same run: requested from a dynamic font, which renders, turns, packs and
// uploads each into its atlas (on a device that takes the uploads without
// drawing; the atlas has already grown to its size, so the timed part is the
// packing of a cleared atlas), and rendered by FreeType alone (FT_Load_Char
// with rendering) from a face of the same file. When the process may use
// more than one processor the font renders its glyphs on a job worker and on
// the calling thread at once while it packs them, so both sides are timed by
// the wall clock.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Testing/TestRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Platform/ProcessorCount.h"
#include "Runtime/GfxDevice/GpuCaps.h"
#include "Runtime/GfxDevice/Tests/TestGfxDevice.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/CreateObjectFromCode.h"
#include "Runtime/Shaders/Textures/Texture2D.h"
#include "Runtime/Shaders/Textures/TextureClasses.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace
{
const char* const kFontPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const int kGlyphCount = 500;
const int kSize = 32;

std::vector<char> FontBytes()
{
    std::ifstream file(kFontPath, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The first 500 printable characters the face maps.
std::vector<UInt16> DistinctCodes(FT_Face face)
{
    std::vector<UInt16> codes;
    for (unsigned code = 33; code < 0xFFFF && int(codes.size()) < kGlyphCount; ++code)
        if (FT_Get_Char_Index(face, code) != 0)
            codes.push_back(UInt16(code));
    return codes;
}

struct FreeTypeFace
{
    FreeTypeFace() : bytes(FontBytes())
    {
        FT_Init_FreeType(&library);
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()), FT_Long(bytes.size()), 0, &face);
        FT_Set_Char_Size(face, 0, kSize * 64, 72, 72);
    }
    ~FreeTypeFace()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    std::vector<char> bytes;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

void BM_FillFontAtlas(benchmark::State& state)
{
    FreeTypeFace reference;
    const std::vector<UInt16> codes = DistinctCodes(reference.face);
    Font* font = static_cast<Font*>(Object::CreateByClassID(Font::kClassID, 0, kMemBaseObject));
    font->ResetToDefaults();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontNames = {"Liberation Sans"};
    font->m_FontData = reference.bytes;
    font->m_FontSize = kSize;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    font->m_Texture = texture;
    font->AwakeAfterLoad(kDidLoadFromFile);
    font->RequestCharacters(codes.data(), int(codes.size()), 0, 0, {});  // grows the atlas once
    for (auto _ : state)
    {
        state.PauseTiming();
        font->ResetDynamicTexture();
        state.ResumeTiming();
        if (!font->RequestCharacters(codes.data(), int(codes.size()), 0, 0, {}))
            state.SkipWithError("the glyphs did not fit");
    }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(codes.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
    DestroyObjectByInstanceID(font->GetInstanceID());
    DestroyObjectByInstanceID(texture->GetInstanceID());
}
BENCHMARK(BM_FillFontAtlas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreeTypeLoadAndRender(benchmark::State& state)
{
    FreeTypeFace reference;
    const std::vector<UInt16> codes = DistinctCodes(reference.face);
    for (auto _ : state)
        for (UInt16 code : codes)
        {
            FT_Load_Char(reference.face, code, FT_LOAD_NO_HINTING | FT_LOAD_RENDER);
            benchmark::DoNotOptimize(reference.face->glyph->bitmap.buffer);
        }
    state.counters["glyphs/s"] =
        benchmark::Counter(double(codes.size()) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeTypeLoadAndRender)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

int main(int argc, char** argv)
{
    StartTestRuntime();
    // One worker fewer than the processors the run may use (as the player
    // sizes it on a device with that many).
    CreateJobScheduler(JobWorkerCountForProcessors(GetProcessorCountOfThisThread()));
    RegisterObjectModelClasses();
    RegisterTextureClasses();
    RegisterTextRenderingClasses();
    InitializeClassRegistry();
    CallClassInitCallbacks();
    TestGfxDevice device;
    SetGfxDevice(&device);
    GetGpuCaps().maxTextureSize = 4096;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetGfxDevice(nullptr);
    CallClassCleanupCallbacks();
    DestroyJobScheduler();
    StopTestRuntime();
    return 0;
}
