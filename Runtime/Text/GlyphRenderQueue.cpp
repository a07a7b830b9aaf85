#include "Runtime/Text/GlyphRenderQueue.h"

#include <algorithm>
#include <thread>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Platform/ProcessorCount.h"
#include "Runtime/Text/Font.h"

namespace
{
// Fewer glyphs render sooner than a worker would start on them.
const size_t kFewestGlyphsForAJob = 16;
const size_t kPixelBlockBytes = 64 * 1024;
// Polls of a wait between offers of the processor to other threads.
const int kPollsBetweenYields = 64;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits a while, offering the processor now and then (the other side may
// share it).
void Backoff(int& polls)
{
    Pause();
    if (++polls % kPollsBetweenYields == 0)
        std::this_thread::yield();
}

// Every bit of the key reaches the low bits (a 64-bit finaliser).
std::uint64_t HashKey(std::uint64_t key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    key *= 0xC4CEB9FE1A85EC53ull;
    return key ^ (key >> 33);
}
}

bool GlyphRenderQueue::CanRenderAhead(const Font& font)
{
    return font.m_FallbackFonts.empty() && IsJobSchedulerCreated() && GetJobWorkerThreadCount() > 0 &&
           GetProcessorCountOfThisThread() > 1;
}

void GlyphRenderQueue::Begin()
{
    Close(true);
    m_Requests.clear();
    m_NextToTake = 0;
    m_AddedCount = 0;
    std::fill(m_AddedKeys.begin(), m_AddedKeys.end(), 0);
}

bool GlyphRenderQueue::IsAddedAlready(std::uint64_t key)
{
    // Kept at most half full.
    if (2 * (m_AddedCount + 1) > m_AddedKeys.size())
    {
        std::vector<std::uint64_t> old(std::max<size_t>(2 * m_AddedKeys.size(), 256), 0);
        old.swap(m_AddedKeys);
        m_AddedCount = 0;
        for (std::uint64_t stored : old)
            if (stored != 0)
                IsAddedAlready(stored - 1);
    }
    const size_t mask = m_AddedKeys.size() - 1;
    for (size_t slot = size_t(HashKey(key)) & mask;; slot = (slot + 1) & mask)
    {
        if (m_AddedKeys[slot] == key + 1)
            return true;
        if (m_AddedKeys[slot] == 0)
        {
            m_AddedKeys[slot] = key + 1;
            ++m_AddedCount;
            return false;
        }
    }
}

void GlyphRenderQueue::Add(unsigned code, int size, int style, int renderStyle)
{
    // Distinct characters give distinct keys but for sizes and styles
    // outside what fonts use; a key taken twice only makes the caller
    // render that glyph itself.
    const std::uint64_t key =
        std::uint64_t(code & 0xFFFF) << 48 | (std::uint64_t(std::uint32_t(size)) & 0xFFFF) << 32 | std::uint32_t(style);
    if (IsAddedAlready(key))
        return;
    m_Requests.push_back({code, size, style, renderStyle});
}

bool GlyphRenderQueue::Start(Font& font)
{
    if (m_Requests.size() < kFewestGlyphsForAJob || !FindFaces(font.GetFaceCache(), font.m_FontNames))
    {
        m_Requests.clear();
        return false;
    }
    const size_t count = m_Requests.size();
    if (m_ResultCapacity < count)
    {
        m_Results = std::make_unique<Result[]>(count);
        m_ResultCapacity = count;
    }
    for (size_t i = 0; i < count; ++i)
        m_Results[i].rendered.store(false, std::memory_order_relaxed);
    m_RenderRequests = m_Requests.data();
    m_RenderResults = m_Results.get();
    m_RenderCount = count;
    m_Settings = GetGlyphRasterSettings(font);
    m_CallerRenderer.pixels.Rewind();
    m_WorkerRenderer.pixels.Rewind();
    m_NextToClaim.store(0, std::memory_order_relaxed);
    m_DropRest.store(false, std::memory_order_relaxed);
    m_Open = true;
    ScheduleJob(m_Fence, &GlyphRenderQueue::RenderJob, this, JobScheduleDirect | JobScheduleNoDefaultDependency);
    return true;
}

bool GlyphRenderQueue::Take(unsigned code, int size, int style, GlyphBitmap& glyph)
{
    if (m_NextToTake >= m_Requests.size())
        return false;
    const Request& next = m_Requests[m_NextToTake];
    if (next.code != code || next.size != size || next.style != style)
        return false;
    const Result& result = m_Results[m_NextToTake];
    int polls = 0;
    while (!result.rendered.load(std::memory_order_acquire))
    {
        // Closed: every claimed glyph is rendered, so this one was dropped.
        if (!m_Open)
            return false;
        // Rather than wait for the worker, render the next glyph nobody has.
        if (!RenderNextUnclaimed(m_CallerRenderer))
            Backoff(polls);
    }
    ++m_NextToTake;
    if (result.leftToCaller)
        return false;
    glyph = result.glyph;
    return true;
}

void GlyphRenderQueue::Close(bool dropRest)
{
    if (!m_Open)
        return;
    if (dropRest)
        m_DropRest.store(true, std::memory_order_relaxed);
    else
        while (RenderNextUnclaimed(m_CallerRenderer))
        {
        }
    // The worker lets go when it has rendered what it claimed; a worker
    // that starts only now finds nothing left to claim.
    SyncJobFence(m_Fence);
    m_Open = false;
}

void GlyphRenderQueue::RenderJob(void* data)
{
    GlyphRenderQueue& queue = *static_cast<GlyphRenderQueue*>(data);
    while (!queue.m_DropRest.load(std::memory_order_relaxed) && queue.RenderNextUnclaimed(queue.m_WorkerRenderer))
    {
    }
}

bool GlyphRenderQueue::RenderNextUnclaimed(Renderer& renderer)
{
    if (m_NextToClaim.load(std::memory_order_relaxed) >= m_RenderCount)
        return false;
    const size_t index = m_NextToClaim.fetch_add(1, std::memory_order_relaxed);
    if (index >= m_RenderCount)
        return false;
    const Request& request = m_RenderRequests[index];
    Result& result = m_RenderResults[index];
    result.leftToCaller = !request.face;
    result.glyph = GlyphBitmap();
    if (request.face)
    {
        RasteriseGlyph(m_Settings, renderer.withTwins ? request.twin : request.face, request.glyphIndex, request.size,
                       request.renderStyle, result.glyph, renderer.conversion);
        renderer.pixels.Keep(result.glyph);
    }
    result.rendered.store(true, std::memory_order_release);
    return true;
}

bool GlyphRenderQueue::FindFaces(FaceCache& faces, const std::vector<std::string>& names)
{
    m_PrimaryFaces.clear();
    m_Twins.clear();
    for (Request& request : m_Requests)
    {
        request.face = FindGlyphFace(faces, names, request.code, request.renderStyle, request.glyphIndex);
        if (!request.face)
            continue;
        auto known = std::find_if(m_Twins.begin(), m_Twins.end(),
                                  [&request](const auto& pair) { return pair.first == request.face; });
        if (known == m_Twins.end())
            known = m_Twins.insert(m_Twins.end(), {request.face, faces.Twin(request.face)});
        request.twin = known->second;
        if (!request.twin)
            return false;
    }
    return true;
}

FT_Face GlyphRenderQueue::FindGlyphFace(FaceCache& faces, const std::vector<std::string>& names, unsigned code,
                                        int style, FT_UInt& glyphIndex)
{
    // The font has no fallback fonts (CanRenderAhead).
    static const FontReferences kNoFallbackFonts;
    // Most glyphs come from the first name's face, which the full search
    // tries first; it stays the same for the whole pass once found.
    if (names.empty())
        return nullptr;
    auto primary = std::find_if(m_PrimaryFaces.begin(), m_PrimaryFaces.end(),
                                [style](const auto& pair) { return pair.first == style; });
    if (primary == m_PrimaryFaces.end())
        primary = m_PrimaryFaces.insert(m_PrimaryFaces.end(),
                                        {style, FindFace(faces, {names.front(), style}, kNoFallbackFonts)});
    if (primary->second && (glyphIndex = FT_Get_Char_Index(primary->second, code)) != 0)
        return primary->second;
    return FindFaceForCharacter(faces, names, kNoFallbackFonts, style, code, &glyphIndex);
}

void GlyphRenderQueue::PixelBlocks::Keep(GlyphBitmap& glyph)
{
    if (!glyph.pixels)
        return;
    UInt8* kept = Reserve(size_t(glyph.width) * glyph.rows);
    if (glyph.pitch == glyph.width)
        std::copy_n(glyph.pixels, size_t(glyph.width) * glyph.rows, kept);
    else
        for (unsigned row = 0; row < glyph.rows; ++row)
            std::copy_n(glyph.pixels + size_t(row) * glyph.pitch, glyph.width, kept + size_t(row) * glyph.width);
    glyph.pixels = kept;
    glyph.pitch = glyph.width;
}

UInt8* GlyphRenderQueue::PixelBlocks::Reserve(size_t bytes)
{
    if (m_Block < m_Blocks.size() && m_Used + bytes > m_Sizes[m_Block])
    {
        ++m_Block;
        m_Used = 0;
    }
    if (m_Block == m_Blocks.size())
    {
        m_Blocks.emplace_back();
        m_Sizes.push_back(0);
    }
    if (m_Sizes[m_Block] < bytes)
    {
        // A block not used in this pass yet, or a new one.
        m_Sizes[m_Block] = std::max(bytes, kPixelBlockBytes);
        m_Blocks[m_Block].reset(new UInt8[m_Sizes[m_Block]]);
    }
    UInt8* at = m_Blocks[m_Block].get() + m_Used;
    m_Used += bytes;
    return at;
}
