/*
 * Tests command buffers in two ways: by direct calls that take and release temporary textures, and
 * by executing streams built with CommandStreamWriter. The first fixture supplies the texture pool
 * and one buffer reference; the second adds the global property sheet that executed commands write
 * to. Many stream tests place a SetGlobalFloat as a marker: its value in the sheet shows that
 * execution got that far, and NaN shows that it did not. Console output is captured around
 * execution to check the reported errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CommandBufferEventLists.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Camera/Tests/CommandStreamWriter.h"
#include "Runtime/Camera/Tests/TemporaryPoolTestSupport.h"
#include "Runtime/Foundation/Logging/Log.h"
#include "Runtime/GfxDevice/PluginEvents.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/Quillform/PassRenderState.h"
#include "Runtime/Foundation/Testing/ConsoleCapture.h"
#include "Runtime/Shaders/Textures/RenderTexture.h"

namespace
{
// The engine's pool and a buffer, for one test.
struct CommandBufferCase : testing::Test
{
    // Declared before pool, whose initializer reads it; members are initialized in declaration
    // order.
    TemporaryPoolScope scope;
    TempRenderTexturePool* pool = &scope.Pool();
    // The fixture holds one reference, dropped in TearDown. A test that gives up this reference
    // itself must set the pointer to null, or it would be released twice.
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer("Blur");

    void TearDown() override
    {
        if (buffer)
            buffer->Release();
    }
};
}

TEST_F(CommandBufferCase, TexturesStillTakenGoBackAfterTheCameraRender)
{
    buffer->GetTemporaryTexture(10, kSmallTemporary);
    buffer->GetTemporaryTexture(11, kSmallTemporary);
    buffer->ReleaseTemporaryTexture(10);
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 1u);
    // Only the texture named 11 is still recorded; the one named 10 went back to the pool straight
    // away.
    EXPECT_EQ(buffer->GetTakenTemporaryTextures()[0].nameID, 11);
    EXPECT_EQ(pool->GetTakenCount(), 1u);

    buffer->ReleaseTemporaries();
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    // Two are free: number 10 from its own release and number 11 from ReleaseTemporaries.
    EXPECT_EQ(pool->GetFreeCount(), 2u);
    EXPECT_TRUE(buffer->GetTakenTemporaryTextures().empty());
    // Zero capacity and a null data pointer show that the list's storage was freed too, which
    // emptying a vector alone would not do.
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().capacity(), 0u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures().data(), nullptr);
}

// Releasing a name the buffer never took changes nothing; releasing the
// first of three gives its texture back and moves the last record into
// its place, the other two still taken.
TEST_F(CommandBufferCase, ReleasingATemporaryMovesTheLastIntoItsPlace)
{
    RenderTexture* first = buffer->GetTemporaryTexture(10, kSmallTemporary);
    RenderTexture* second = buffer->GetTemporaryTexture(11, kSmallTemporary);
    RenderTexture* third = buffer->GetTemporaryTexture(12, kSmallTemporary);
    ASSERT_TRUE(first != nullptr && second != nullptr && third != nullptr);
    buffer->ReleaseTemporaryTexture(99);
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 3u);
    EXPECT_EQ(pool->GetTakenCount(), 3u);

    // The records 10, 11, 12 become 12, 11, so the list does not keep the order in which textures
    // were taken. The checks pair each name with its texture to show that the whole record moved.
    buffer->ReleaseTemporaryTexture(10);
    const auto& taken = buffer->GetTakenTemporaryTextures();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].nameID, 12);
    EXPECT_EQ(taken[0].texture, third);
    EXPECT_EQ(taken[1].nameID, 11);
    EXPECT_EQ(taken[1].texture, second);
    EXPECT_EQ(pool->GetTakenCount(), 2u);
    EXPECT_EQ(pool->GetFreeCount(), 1u);
}

TEST_F(CommandBufferCase, AnEmptyListLeavesThePoolAlone)
{
    // Each line takes a texture and returns it at once. The sizes differ, so the second request
    // cannot be met with the first texture and the pool ends up with two free ones.
    pool->ReleaseTempBuffer(pool->GetTempBuffer(16, 16, 0, 0, 0, 0, 1));
    pool->ReleaseTempBuffer(pool->GetTempBuffer(32, 32, 0, 0, 0, 0, 1));
    ConsoleCapture capture;
    buffer->ReleaseTemporaries();
    EXPECT_EQ(pool->GetFreeCount(), 2u);
    EXPECT_EQ(pool->GetTakenCount(), 0u);
    EXPECT_EQ(capture.Text(), "");
}

TEST_F(CommandBufferCase, TheLastReleaseDestroysWithoutGivingTexturesBack)
{
    const char commands[] = {1, 2, 3};
    buffer->AppendCommandBytes(commands, sizeof(commands));
    EXPECT_EQ(buffer->GetCommandStreamSize(), 3u);
    buffer->GetTemporaryTexture(10, kSmallTemporary);
    buffer->AddRef();
    buffer->Release();  // another holder is gone; the buffer stays
    EXPECT_EQ(buffer->GetName(), "Blur");
    buffer->Release();  // the last reference: name, list and stream are freed
    // Keeps TearDown from releasing the destroyed buffer.
    buffer = nullptr;
    // The pool still counts the texture as taken. Destroying a buffer does not return its
    // temporaries, so whoever wants them back has to call ReleaseTemporaries before dropping the
    // last reference.
    EXPECT_EQ(pool->GetTakenCount(), 1u);
}

TEST_F(CommandBufferCase, TheRequestShapesThePooledTextureAndAnUnservedOneRecordsNothing)
{
    TemporaryTextureRequest request;
    request.width = 64;
    request.height = 32;
    request.depthFormat = 1;
    request.colorFormat = 2;
    request.filterMode = 0;
    RenderTexture* texture = buffer->GetTemporaryTexture(3, request);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 64);
    EXPECT_EQ(texture->GetHeight(), 32);
    EXPECT_EQ(texture->GetDepthFormat(), 1);
    EXPECT_EQ(texture->GetColorFormat(), 2);
    EXPECT_EQ(texture->GetFilterMode(), 0);
    buffer->ReleaseTemporaryTexture(3);
    // The filter mode is not part of what the pool matches on. The texture made with filter 0 is
    // handed out again and switched to 2.
    request.filterMode = 2;
    EXPECT_EQ(buffer->GetTemporaryTexture(4, request), texture); // the same properties reuse it
    EXPECT_EQ(texture->GetFilterMode(), 2);

    // No current camera to take a size from; anti-aliasing 3 is refused.
    EXPECT_EQ(buffer->GetTemporaryTexture(5, TemporaryTextureRequest{}), nullptr);
    request.antiAliasing = 3;
    EXPECT_EQ(buffer->GetTemporaryTexture(6, request), nullptr);
    // Name 3 was released, and the failed requests for 5 and 6 left no record, so 4 is the only
    // one.
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 1u);
    EXPECT_EQ(buffer->GetTakenTemporaryTextures()[0].nameID, 4);
}

// ---------------------------------------------------------------------------
// Running streams: global values show what ran.

namespace
{
int g_PluginEvents = 0;
// Adds up the event IDs instead of counting calls, so the total also tells which events arrived.
void CountPluginEvent(int eventID) { g_PluginEvents += eventID; }

struct CommandStreamCase : CommandBufferCase
{
    void SetUp() override
    {
        InitializeGlobalPropertySheet();
        // Some messages are logged only once until this is cleared. Without it, a message already
        // logged by an earlier test would be missing from the captured text.
        ClearLogMessageOnce();
    }
    void TearDown() override
    {
        // The base releases the buffer while the global sheet still exists; the sheet is cleaned
        // up last.
        CommandBufferCase::TearDown();
        CleanupGlobalPropertySheet();
    }
    // The global float `name`, or NaN when not set.
    static float GlobalFloat(const char* name)
    {
        const Quillform::PropertySheet& sheet = *GetGlobalShaderState().properties;
        const int offset = sheet.FindFloat(FastPropertyName::GetOrCreateIndex(name));
        // A negative offset means the sheet has no such float. NaN equals nothing, so an EXPECT_EQ
        // on a value that was never set fails whatever number it expects.
        return offset >= 0 ? *sheet.GetFloat(offset) : std::nanf("");
    }
    static int32_t Name(const char* name) { return FastPropertyName::GetOrCreateIndex(name); }
    std::string Run(const CommandStreamWriter& stream)
    {
        // The stream is written before capturing starts, so the returned text comes from the
        // execution alone. An empty string means that nothing was logged.
        stream.WriteTo(*buffer);
        ConsoleCapture capture;
        buffer->Execute(GetGlobalShaderState());
        return capture.Text();
    }
};
} // namespace

// The markers behind the draws check the length of the records. If the reader misjudged where a
// payload ends, it would take the next command from the wrong position and the marker value would
// not be set.
TEST_F(CommandStreamCase, APayloadEndsAfterItsLastValueWordAndCountsOfZeroReadNone)
{
    // One descriptor whose four words start at 0, which exactly fills the four values passed with
    // the draw.
    const ShaderPropertyBlock::Entry color{Name("_Color"), 1, 4, 0, 1, 0};
    CommandStreamWriter stream;
    stream.DrawMesh(Matrix4x4f(), 0, 0, -1, 1, 4, {color}, {1, 0, 0, 1}).SetGlobalFloat(Name("_AfterPayload"), 2.0f);
    // No payload when one count is zero, whatever the other says.
    stream.DrawMesh(Matrix4x4f(), 0, 0, -1, 0, 5).SetGlobalFloat(Name("_AfterNoPayload"), 3.0f);
    EXPECT_EQ(Run(stream), "");
    EXPECT_EQ(GlobalFloat("_AfterPayload"), 2.0f);
    EXPECT_EQ(GlobalFloat("_AfterNoPayload"), 3.0f);
}

TEST_F(CommandStreamCase, AnUnknownCommandEndsOnlyItsBuffer)
{
    CommandStreamWriter stream;
    stream.Code(99).SetGlobalFloat(Name("_NeverSet"), 1.0f);
    stream.WriteTo(*buffer);
    RenderingCommandBuffer* next = new RenderingCommandBuffer("Next");
    CommandStreamWriter().SetGlobalFloat(Name("_SetByNext"), 4.0f).WriteTo(*next);
    CommandBufferEventLists lists(kCameraEventCount);
    lists.AddCommandBuffer(20, buffer);
    lists.AddCommandBuffer(20, next);
    // The lists hold their own reference, so Next lives on until it is executed below even though
    // the test drops its own here.
    next->Release();
    ConsoleCapture capture;
    // Both buffers sit on event 20 and run in the order they were added. Blur stops at code 99
    // before its marker, and Next still runs in full.
    ExecuteCommandBuffers(lists, 20, GetGlobalShaderState());
    EXPECT_NE(capture.Text().find("Unknown RenderingCommandBuffer command: 99 (previous command: 15) in Blur"),
              std::string::npos)
        << capture.Text();
    EXPECT_TRUE(std::isnan(GlobalFloat("_NeverSet")));
    EXPECT_EQ(GlobalFloat("_SetByNext"), 4.0f);
}

// Records that do not fit the stream end the buffer with an error before
// anything is read past its end.
TEST_F(CommandStreamCase, RecordsThatDoNotFitTheStreamEndTheBuffer)
{
    const ShaderPropertyBlock::Entry outside{Name("_Color"), 1, 4, 0, 1, 2};  // words 2..5 of 4
    struct Case
    {
        const char* what;
        std::function<void(CommandStreamWriter&)> write;
    };
    // Each case writes one bad record, placed between the _Before and _After markers.
    const Case cases[] = {
        {"a cut argument block", [](CommandStreamWriter& s) { s.Record(kRenderCommandSetGlobalMatrix).Put(int32_t(1)); }},
        {"a payload past the end",
         [](CommandStreamWriter& s) {
             // Announces one descriptor and 1000 value words without writing any of them, so the
             // stated size runs far beyond the stream.
             s.Record(kRenderCommandDrawMesh).Put(Matrix4x4f()).Put(0).Put(0).Put(int16_t(0)).Put(int16_t(-1));
             s.Put(int32_t(1)).Put(int32_t(1000));
         }},
        {"a descriptor outside the values",
         [&](CommandStreamWriter& s) { s.DrawMesh(Matrix4x4f(), 0, 0, -1, 1, 4, {outside}, {1, 0, 0, 1}); }},
        {"negative counts", [](CommandStreamWriter& s) { s.DrawMesh(Matrix4x4f(), 0, 0, -1, -1, 4); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases expect the same kind of message, so the log-once memory is cleared each time
        // to let every case log its own.
        ClearLogMessageOnce();
        RenderingCommandBuffer* bad = new RenderingCommandBuffer("Bad");
        CommandStreamWriter stream;
        stream.SetGlobalFloat(Name("_Before"), 1.0f);
        c.write(stream);
        stream.SetGlobalFloat(Name("_After"), 1.0f);
        stream.WriteTo(*bad);
        ConsoleCapture capture;
        bad->Execute(GetGlobalShaderState());
        bad->Release();
        EXPECT_NE(capture.Text().find("does not fit the command stream of Bad"), std::string::npos) << capture.Text();
        EXPECT_EQ(GlobalFloat("_Before"), 1.0f);
        // Nothing behind the bad record runs, so _After stays unset through all the cases.
        EXPECT_TRUE(std::isnan(GlobalFloat("_After")));
    }
}

TEST_F(CommandStreamCase, APluginEventCallsOnlyRegisteredCallbacks)
{
    RegisterPluginRenderEventCallback(CountPluginEvent);
    g_PluginEvents = 0;
    CommandStreamWriter stream;
    // The stream carries the callback as a plain 64-bit number, so executing it has to compare the
    // address with the registered ones before calling it.
    stream.IssuePluginEvent(reinterpret_cast<uint64_t>(&CountPluginEvent), 7);
    // An address no plug-in handed out (here: a function that is not a callback).
    stream.IssuePluginEvent(reinterpret_cast<uint64_t>(&GlobalFloat), 5);
    const std::string log = Run(stream);
    // The registered callback added its 7. The refused event's 5 is absent; the sum would be 12 if
    // both had been counted.
    EXPECT_EQ(g_PluginEvents, 7);
    EXPECT_NE(log.find("plug-in event callback is not registered"), std::string::npos) << log;
}

// The deferred passes draw without their passes' stencil states; a buffer
// run between them draws with its own, and leaves the switch as it found it.
bool g_StencilDuringBuffer = false;
// Runs as a plug-in event inside the buffer, which makes it possible to read the switch while the
// commands execute.
void RecordPassStencil(int) { g_StencilDuringBuffer = Quillform::IsPassStencilEnabled(); }

TEST_F(CommandStreamCase, ABufferDrawsWithPassStencilStatesAndRestoresTheSwitch)
{
    RegisterPluginRenderEventCallback(RecordPassStencil);
    CommandStreamWriter stream;
    stream.IssuePluginEvent(reinterpret_cast<uint64_t>(&RecordPassStencil), 1);
    // The switch has to be off beforehand; if it were already on, the test could not tell whether
    // the buffer turned it on.
    Quillform::SetPassStencilEnabled(false);
    g_StencilDuringBuffer = false;
    EXPECT_EQ(Run(stream), "");
    // Read before the next line turns the switch on again for the tests that follow; reading it
    // later would always give true.
    const bool afterwards = Quillform::IsPassStencilEnabled();
    Quillform::SetPassStencilEnabled(true);
    EXPECT_TRUE(g_StencilDuringBuffer);
    EXPECT_FALSE(afterwards);
}

// A temporary belongs to the buffer that took it until the camera render
// ends; releasing it leaves the global texture of its name bound to it.
TEST_F(CommandStreamCase, TemporariesArePerBufferAndReleasingOneLeavesItsGlobalTextureBound)
{
    const int32_t blur = Name("_BlurTemp"), copy = Name("_CopyOfBlur");
    // The target is identified by its name ID alone; the other two fields are zero.
    const RenderTargetIdentifier blurTarget{0, 0, blur};
    EXPECT_EQ(Run(CommandStreamWriter().GetTemporaryRT(blur, 16, 16).SetGlobalTexture(copy, blurTarget)), "");
    ASSERT_EQ(buffer->GetTakenTemporaryTextures().size(), 1u);
    RenderTexture* taken = buffer->GetTakenTemporaryTextures()[0].texture;
    Quillform::PropertySheet& sheet = *GetGlobalShaderState().properties;
    // Taking the temporary also bound it to the global texture of its own name. The copy resolves
    // to the same texture through blurTarget.
    EXPECT_EQ(sheet.GetTexEnv(sheet.FindTexture(blur))->assignedTexture, taken->GetTextureID());
    EXPECT_EQ(sheet.GetTexEnv(sheet.FindTexture(copy))->assignedTexture, taken->GetTextureID());

    RenderingCommandBuffer* other = new RenderingCommandBuffer("Other");
    CommandStreamWriter().SetGlobalTexture(copy, blurTarget).WriteTo(*other);
    ConsoleCapture otherLog;
    // Other never took _BlurTemp. The lookup goes through the buffer's own records, so it fails
    // although Blur still holds a texture of that name and the global is bound.
    other->Execute(GetGlobalShaderState());
    EXPECT_NE(otherLog.Text().find("CommandBuffer: temporary render texture _BlurTemp not found while executing Other "
                                   "(SetGlobalTexture)"),
              std::string::npos)
        << otherLog.Text();
    other->Release();

    RenderingCommandBuffer* once = new RenderingCommandBuffer("Once");
    const int32_t shortLived = Name("_ShortLived");
    CommandStreamWriter().GetTemporaryRT(shortLived, 16, 16).ReleaseTemporaryRT(shortLived).WriteTo(*once);
    once->Execute(GetGlobalShaderState());
    EXPECT_TRUE(once->GetTakenTemporaryTextures().empty());
    const auto released = sheet.GetTexEnv(sheet.FindTexture(shortLived))->assignedTexture;
    EXPECT_NE(released, 0u);
    // Both requests ask for 16 by 16, but Blur's texture is still taken, so the pool had to hand
    // out a different one.
    EXPECT_NE(released, taken->GetTextureID());
    once->Release();
    EXPECT_EQ(pool->GetTakenCount(), 1u);

    // A later event of the same render still finds it; after the render it is gone.
    RenderTexture* found = nullptr;
    // Resolving directly on the buffer after its execution shows that the record outlasts Execute.
    EXPECT_TRUE(buffer->ResolveRenderTarget(0, blur, "Blit source", found));
    EXPECT_EQ(found, taken);
    CommandBufferEventLists lists(kCameraEventCount);
    lists.AddCommandBuffer(kCameraEventAfterForwardAlpha, buffer);
    // Releases the temporaries of the buffers in the lists, the step that ends their life after a
    // camera render.
    lists.ReleaseTemporaries();
    ConsoleCapture after;
    EXPECT_FALSE(buffer->ResolveRenderTarget(0, blur, "Blit source", found));
    // The pointer still held the texture from the successful lookup, so null here shows that a
    // failed one clears it.
    EXPECT_EQ(found, nullptr);
    EXPECT_NE(after.Text().find("temporary render texture _BlurTemp not found while executing Blur (Blit source)"),
              std::string::npos)
        << after.Text();
    EXPECT_EQ(pool->GetTakenCount(), 0u);
}
