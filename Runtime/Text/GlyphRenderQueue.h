#pragma once
// The glyphs one pass of a dynamic font's request will need, rendered ahead
// by two threads at once while the calling thread places and stores them in
// request order: a job worker renders with twins of the font's faces (a
// FreeType face is not safe for two threads at once), and the caller,
// whenever the glyph it needs next is not ready yet, renders the next one
// nobody has claimed with the faces themselves instead of waiting. Each
// glyph is rendered once, by whichever thread claims it, from the same bytes
// at the same size and style, so the texture and every quad are what
// rendering them one at a time gives. Renderers only render and copy each
// bitmap out of FreeType's slot; turning wide glyphs is left to the caller.
//
// Start finds every glyph's face and its twin on the calling thread
// (finding may open faces, which only the main thread does). A glyph none of
// the font's faces has is left to the caller (the built-in default font
// stands in for it, and objects are the main thread's), as is a glyph asked
// for out of the expected order; the caller renders those only after Close,
// when the worker has let go of the twins.
//
// Threading: Begin, Add, Start, Take and Close on the thread that owns the
// font; while the queue is open that thread opens no face and renders with
// the font's faces only inside Take and Close. The worker reads nothing of
// the font: Start copies its raster settings. Ownership: the font owns its
// queue (destroyed before the font's faces); the pixels a Take hands out
// stay valid until the next Start.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Foundation/Jobs/JobTypes.h"
#include "Runtime/Text/FontEngine.h"

class Font;

class GlyphRenderQueue
{
public:
    GlyphRenderQueue() = default;
    ~GlyphRenderQueue() { Close(true); }
    GlyphRenderQueue(const GlyphRenderQueue&) = delete;
    GlyphRenderQueue& operator=(const GlyphRenderQueue&) = delete;

    // Whether rendering ahead can pay for a font on this thread: there is a
    // job worker, the thread may run on more than one processor, and the
    // font has no fallback fonts (their references resolve only on the
    // main thread).
    static bool CanRenderAhead(const Font& font);

    // Starts collecting a pass's glyphs (closing the last pass's queue);
    // until a Start succeeds, Take answers false.
    void Begin();
    // Adds the glyph of the character at the size (resolved, not 0) and
    // style unless this pass added it already; the caller passes only
    // characters missing from the font's tables. renderStyle: the style it
    // is rendered in (with the font's default style).
    void Add(unsigned code, int size, int style, int renderStyle);
    // Finds the glyphs' faces and schedules the worker; false (and nothing
    // scheduled) when the pass adds too few glyphs to pay for a job, or a
    // face has no twin for the worker.
    bool Start(Font& font);
    // The rendered glyph of the next character (in tight rows: pitch ==
    // width), rendering or waiting for it; false when it is not the next
    // one of the pass, is left to the caller, or the queue was closed with
    // it dropped. The caller then calls Close before rendering the glyph
    // itself.
    bool Take(unsigned code, int size, int style, GlyphBitmap& glyph);
    // Ends the worker's part and waits until it has let go of the twins:
    // the glyphs nobody has claimed yet are dropped when `dropRest`, else
    // the caller renders them first (Take still hands out every one). Does
    // nothing when the queue is not open.
    void Close(bool dropRest);
    bool IsOpen() const { return m_Open; }

private:
    // What the caller asks for, with the face found for it; written before
    // the worker starts and only read while open.
    struct Request
    {
        unsigned code = 0;
        int size = 0;         // pixels, > 0
        int style = 0;        // as requested
        int renderStyle = 0;  // with the font's default style
        FT_Face face = nullptr;  // the caller's; null: left to the caller
        FT_Face twin = nullptr;  // the worker's
        FT_UInt glyphIndex = 0;  // in both
    };
    // What a renderer makes of a request, on a line of its own: the caller
    // reads one while a renderer writes the next.
    struct alignas(64) Result
    {
        GlyphBitmap glyph;  // pixels in the renderer's blocks
        bool leftToCaller = false;
        std::atomic<bool> rendered{false};  // released once the fields above are written
    };
    // Blocks the pixels a renderer copies out of FreeType's slot go into;
    // they never move while the queue is open.
    class PixelBlocks
    {
    public:
        // Copies the bitmap's pixels in, in tight rows, and points it at them.
        void Keep(GlyphBitmap& glyph);
        // Reuses the blocks from the start.
        void Rewind() { m_Block = m_Used = 0; }

    private:
        UInt8* Reserve(size_t bytes);
        std::vector<std::unique_ptr<UInt8[]>> m_Blocks;
        std::vector<size_t> m_Sizes;     // bytes of each block
        size_t m_Block = 0, m_Used = 0;  // where the next glyph goes
    };
    // What one rendering thread owns, on lines of its own.
    struct alignas(64) Renderer
    {
        bool withTwins = false;
        PixelBlocks pixels;
        ConversionBitmap* conversion = nullptr;  // null: the engine's own (the caller's)
    };

    static void RenderJob(void* queue);
    // Claims the next request nobody has and renders it; false when every
    // one is claimed.
    bool RenderNextUnclaimed(Renderer& renderer);
    // Finds every request's face, glyph and twin; false when a face has no twin.
    bool FindFaces(FaceCache& faces, const std::vector<std::string>& names);
    // The face FindFaceForCharacter finds for the character among the
    // font's names; null when none has it.
    FT_Face FindGlyphFace(FaceCache& faces, const std::vector<std::string>& names, unsigned code, int style,
                          FT_UInt& glyphIndex);
    bool IsAddedAlready(std::uint64_t key);

    // The caller's side.
    std::vector<Request> m_Requests;  // in request order; fixed while open
    std::unique_ptr<Result[]> m_Results;  // [0, m_Requests.size()) are this pass's
    size_t m_ResultCapacity = 0;
    size_t m_NextToTake = 0;
    bool m_Open = false;
    JobFence m_Fence;
    std::vector<std::uint64_t> m_AddedKeys;  // open addressing, 0 = empty; a power of two long
    size_t m_AddedCount = 0;
    std::vector<std::pair<int, FT_Face>> m_PrimaryFaces;  // (style, face), this pass's
    std::vector<std::pair<FT_Face, FT_Face>> m_Twins;     // (face, twin), this pass's
    Renderer m_CallerRenderer;

    // What both renderers read, and the claims, on a line of their own:
    // requests [0, m_NextToClaim) are claimed.
    alignas(64) std::atomic<size_t> m_NextToClaim{0};
    std::atomic<bool> m_DropRest{false};
    const Request* m_RenderRequests = nullptr;  // m_Requests.data()
    Result* m_RenderResults = nullptr;          // m_Results.get()
    size_t m_RenderCount = 0;                   // m_Requests.size()
    GlyphRasterSettings m_Settings;

    ConversionBitmap m_WorkerConversion;
    Renderer m_WorkerRenderer{true, {}, &m_WorkerConversion};
};
