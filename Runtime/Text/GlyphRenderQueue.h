#pragma once
// The glyphs one pass of a dynamic font's request will need, rendered in
// request order on one job worker while the calling thread places and
// stores the ones before: the caller takes them in the same order, so the
// texture and every quad are what rendering them one at a time gives. The
// worker only renders and copies each bitmap out of FreeType's slot; turning
// wide glyphs is left to the caller, which has time to spare.
//
// A FreeType face is not safe for two threads at once, so exactly one
// thread renders at any time. That is the worker once it has started; until
// then the caller, when it has nothing to place, renders the next glyph
// itself (a worker that arrives meanwhile takes over after that glyph). A
// glyph none of the font's faces has is left to the caller (the built-in
// default font stands in for it, and objects are the main thread's), as is
// a glyph asked for out of the expected order; the caller renders those
// only after Close, when the worker has let go of the faces.
//
// Threading: Begin, Add, Start, Take and Close on the thread that owns the
// font; while the queue is open that thread touches no face, no font engine
// state and not the font's face cache. The renderer reads nothing else of
// the font: Start copies its names and raster settings. Ownership: the font
// owns its queue; the pixels a Take hands out stay valid until the next
// Start.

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
    // Schedules the rendering of what was added; false (and nothing
    // scheduled) when the pass adds too few glyphs to pay for a job.
    bool Start(Font& font);
    // The rendered glyph of the next character (in tight rows: pitch ==
    // width), waiting for it; false when it is not the next one of the
    // pass, is left to the caller, or the queue is closed before reaching
    // it. The caller then calls Close before rendering the glyph itself.
    bool Take(unsigned code, int size, int style, GlyphBitmap& glyph);
    // Ends the worker's part and waits until it has let go of the faces: a
    // worker that has started drops the glyphs it has not rendered yet when
    // `dropRest`, else renders them first (Take still hands out what was
    // rendered). Does nothing when the queue is not open.
    void Close(bool dropRest);
    bool IsOpen() const { return m_Open; }

private:
    // What the caller asks for, written before the renderer starts.
    struct Request
    {
        unsigned code = 0;
        int size = 0;         // pixels, > 0
        int style = 0;        // as requested
        int renderStyle = 0;  // with the font's default style
    };
    // What the renderer makes of it, on a line of its own: the caller reads
    // one while the renderer writes the next. Written whole for every
    // request, so the caller never writes one.
    struct alignas(64) Result
    {
        GlyphBitmap glyph;  // pixels in the queue's blocks
        bool leftToCaller = false;
    };
    enum Renderer : int
    {
        kNobody,  // free: whoever needs a glyph next may take it
        kWorker,
        kCaller,
        kClosed,  // no more rendering
    };

    static void RenderJob(void* queue);
    // Renders request m_NextToRender; the caller holds the renderer role.
    void RenderNext();
    // The face FindFaceForCharacter finds for the character among the
    // font's names; null when none has it.
    FT_Face FindGlyphFace(unsigned code, int style, FT_UInt& glyphIndex);
    // FindFace of the first name in the style, remembered for the pass.
    FT_Face PrimaryFace(int style, const FontReferences& fallbackFonts);
    // Moves the bitmap's pixels out of FreeType's slot into the queue's
    // blocks, in tight rows.
    void KeepPixels(GlyphBitmap& glyph);
    UInt8* Reserve(size_t bytes);
    bool IsAddedAlready(std::uint64_t key);

    // The caller's side, and what both read and neither writes while open.
    std::vector<Request> m_Requests;  // in request order; fixed while open
    std::vector<Result> m_Results;    // at least as many; [0, m_Rendered) hold this pass's
    size_t m_NextToTake = 0;
    bool m_Open = false;
    JobFence m_Fence;
    std::vector<std::uint64_t> m_AddedKeys;  // open addressing, 0 = empty; a power of two long
    size_t m_AddedCount = 0;

    // The hand-over, each on a cache line of its own: the caller polls them
    // while the renderer writes its own side.
    alignas(64) std::atomic<size_t> m_Rendered{0};  // results [0, m_Rendered) are done
    alignas(64) std::atomic<int> m_Renderer{kClosed};
    std::atomic<bool> m_DropRest{false};
    std::atomic<bool> m_WorkerArrived{false};  // from then on only the worker renders

    // The renderer's side, touched only by the renderer role's holder,
    // with copies of what it needs of the font (whose own fields share
    // cache lines with what the caller writes). Pixels go into blocks that
    // never move while open (m_Blocks itself grows, but only its owner
    // reads it).
    alignas(64) size_t m_NextToRender = 0;
    const Request* m_RenderRequests = nullptr;  // m_Requests.data()
    Result* m_RenderResults = nullptr;          // m_Results.data()
    size_t m_RenderCount = 0;                   // m_Requests.size()
    FaceCache* m_Faces = nullptr;
    std::vector<std::string> m_FontNames;
    std::vector<std::pair<int, FT_Face>> m_PrimaryFaces;  // (style, face), this pass's
    GlyphRasterSettings m_Settings;
    std::vector<std::unique_ptr<UInt8[]>> m_Blocks;
    std::vector<size_t> m_BlockSizes;     // bytes of each block
    size_t m_Block = 0, m_BlockUsed = 0;  // where the next glyph goes
};
