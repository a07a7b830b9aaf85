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
    if (m_Requests.size() < kFewestGlyphsForAJob)
    {
        m_Requests.clear();
        return false;
    }
    m_Faces = &font.GetFaceCache();
    m_FontNames = font.m_FontNames;
    m_PrimaryFaces.clear();
    m_Settings = GetGlyphRasterSettings(font);
    if (m_Results.size() < m_Requests.size())
        m_Results.resize(m_Requests.size());
    m_RenderRequests = m_Requests.data();
    m_RenderResults = m_Results.data();
    m_RenderCount = m_Requests.size();
    m_NextToRender = 0;
    m_Block = 0;
    m_BlockUsed = 0;
    m_Rendered.store(0, std::memory_order_relaxed);
    m_DropRest.store(false, std::memory_order_relaxed);
    m_WorkerArrived.store(false, std::memory_order_relaxed);
    m_Renderer.store(kNobody, std::memory_order_release);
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
    int polls = 0;
    while (m_Rendered.load(std::memory_order_acquire) <= m_NextToTake)
    {
        if (!m_Open)
            return false;
        // Until the worker has started, the caller renders what it waits for.
        int free = kNobody;
        if (!m_WorkerArrived.load(std::memory_order_relaxed) && m_Renderer.load(std::memory_order_relaxed) == kNobody &&
            m_Renderer.compare_exchange_strong(free, kCaller, std::memory_order_acquire))
        {
            RenderNext();
            m_Renderer.store(kNobody, std::memory_order_release);
        }
        else
            Backoff(polls);
    }
    const Result& result = m_Results[m_NextToTake++];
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
    // The worker lets go when it has rendered what it renders; a worker
    // that has not started finds the queue closed.
    int polls = 0;
    for (int free = kNobody; !m_Renderer.compare_exchange_weak(free, kClosed, std::memory_order_acquire); free = kNobody)
        Backoff(polls);
    SyncJobFence(m_Fence);
    m_Open = false;
}

void GlyphRenderQueue::RenderJob(void* data)
{
    GlyphRenderQueue& queue = *static_cast<GlyphRenderQueue*>(data);
    queue.m_WorkerArrived.store(true, std::memory_order_relaxed);
    int polls = 0;
    for (int free = kNobody; !queue.m_Renderer.compare_exchange_weak(free, kWorker, std::memory_order_acquire);
         free = kNobody)
    {
        if (free == kClosed)
            return;
        Backoff(polls);
    }
    while (queue.m_NextToRender < queue.m_RenderCount && !queue.m_DropRest.load(std::memory_order_relaxed))
        queue.RenderNext();
    queue.m_Renderer.store(kNobody, std::memory_order_release);
}

void GlyphRenderQueue::RenderNext()
{
    const Request& request = m_RenderRequests[m_NextToRender];
    Result& result = m_RenderResults[m_NextToRender];
    FT_UInt glyphIndex = 0;
    FT_Face face = FindGlyphFace(request.code, request.renderStyle, glyphIndex);
    result.leftToCaller = !face;
    if (face)
    {
        RasteriseGlyph(m_Settings, face, glyphIndex, request.size, request.renderStyle, result.glyph);
        KeepPixels(result.glyph);
    }
    ++m_NextToRender;
    m_Rendered.store(m_NextToRender, std::memory_order_release);
}

FT_Face GlyphRenderQueue::FindGlyphFace(unsigned code, int style, FT_UInt& glyphIndex)
{
    // The font has no fallback fonts (CanRenderAhead).
    static const FontReferences kNoFallbackFonts;
    // Most glyphs come from the first name's face, which the full search
    // tries first; it stays the same for the whole pass once found.
    if (FT_Face primary = PrimaryFace(style, kNoFallbackFonts))
        if ((glyphIndex = FT_Get_Char_Index(primary, code)) != 0)
            return primary;
    return FindFaceForCharacter(*m_Faces, m_FontNames, kNoFallbackFonts, style, code, &glyphIndex);
}

FT_Face GlyphRenderQueue::PrimaryFace(int style, const FontReferences& fallbackFonts)
{
    if (m_FontNames.empty())
        return nullptr;
    for (const auto& [known, face] : m_PrimaryFaces)
        if (known == style)
            return face;
    FT_Face face = FindFace(*m_Faces, {m_FontNames.front(), style}, fallbackFonts);
    m_PrimaryFaces.emplace_back(style, face);
    return face;
}

void GlyphRenderQueue::KeepPixels(GlyphBitmap& glyph)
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

UInt8* GlyphRenderQueue::Reserve(size_t bytes)
{
    if (m_Block < m_Blocks.size() && m_BlockUsed + bytes > m_BlockSizes[m_Block])
    {
        ++m_Block;
        m_BlockUsed = 0;
    }
    if (m_Block == m_Blocks.size())
    {
        m_Blocks.emplace_back();
        m_BlockSizes.push_back(0);
    }
    if (m_BlockSizes[m_Block] < bytes)
    {
        // A block not used in this pass yet, or a new one.
        m_BlockSizes[m_Block] = std::max(bytes, kPixelBlockBytes);
        m_Blocks[m_Block].reset(new UInt8[m_BlockSizes[m_Block]]);
    }
    UInt8* at = m_Blocks[m_Block].get() + m_BlockUsed;
    m_BlockUsed += bytes;
    return at;
}
