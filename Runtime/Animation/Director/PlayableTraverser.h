#pragma once
// The walk through a playable graph from a root, as the director evaluates
// it. Nodes are reached through their inputs in port order; the weight of a
// node is the product of the input weights on its path. The visit function
// is called for every node reached at a positive weight. A walk that
// follows playing inputs (the prepare walk) also descends into a playing
// input of weight 0, so it reaches every playing node; one that does not
// (the process walk) reaches only positive-weight paths.
//
// On the way the walk computes the topology hash (which node sits on which
// port along the walked paths; any change signals a changed graph) and
// whether every node reached may prepare in a job. A walk that runs in a job
// stops before the first node that cannot, so no script method ever runs on
// a worker; the caller then finishes the graph on the main thread with a
// walk that skips the nodes the stopped walk visited.
//
// A root may keep a description of the prepare walk below it
// (Playable::GetPrepareWalkBelow): once the root is visited, a prepare walk
// then reads it, made again on first use after the graph below changed,
// in place of the nodes below. Only graphs whose nodes below each prepare
// themselves alone (Playable::PreparesItselfAlone), at most three of them
// preparing something, no more than four input edges deep, each fed into its parent alone, with no weight whose
// products could vanish or overflow on the way (see InputWeightClass), are
// described; a walk that skips visits reads the nodes.
//
// Threading: a walk belongs to one thread; the director runs the prepare
// walks of job-safe graphs on workers.
#include <cstdint>

class DirectorPlayer;
class Playable;

// What a prepare walk below a root finds while the graph there does not
// change: the same visits, visit count and topology hash. One line, kept
// in its root: a graph below that prepares more nodes is walked.
struct alignas(64) PlayableWalkBelow
{
    static constexpr int kMaxEdges = 4;
    static constexpr int kMaxPrepares = 3;
    struct Visit
    {
        Playable* playable;
        Playable* parent;
    };
    Visit prepares[kMaxPrepares] = {};  // the visits that prepare something, in walk order
    uint64_t hash = 0;                  // the topology hash of the root's inputs and below
    uint32_t visits = 0;                // nodes below visited at a positive weight
    uint8_t prepareCount = 0;
    bool enabled = true;                // off: the walk reads the nodes (tests compare)
    bool current = false;               // false: made again before it is read
    bool described = false;             // the graph below is one a description gives
};
static_assert(sizeof(PlayableWalkBelow) == 64, "a description is one line");

class PlayableTraverser
{
public:
    typedef void (*Visit)(void* context, Playable& playable, Playable* parent, DirectorPlayer* player, int port,
                          void* extra);

    PlayableTraverser(Visit visit, bool followPlayingInputs, bool stopAtMainThreadNodes = false)
        : m_Visit(visit), m_PrepareWalk(visit == PrepareVisit), m_FollowPlayingInputs(followPlayingInputs),
          m_StopAtMainThreadNodes(stopAtMainThreadNodes)
    {
    }

    // The walk from `root` (weight 1).
    void TraverseFrom(void* context, Playable* root, DirectorPlayer* player, int port, void* extra);

    // The next walk does not visit the first `count` nodes it would (they
    // were visited by a walk that stopped early over the same graph).
    void SkipFirstVisits(uint32_t count) { m_SkipVisits = count; }
    // Nodes visited by the last walk (skipped ones not counted).
    uint32_t GetVisitCount() const { return m_Visits; }
    uint64_t GetTopologyHash() const { return m_Hash; }
    bool CanPrepareInJob() const { return m_JobSafe; }
    // The walk met a node that must prepare on the main thread and stopped there.
    bool StoppedAtMainThreadNode() const { return m_Stopped; }

    // The two visits of the director.
    static void PrepareVisit(void* frame, Playable& playable, Playable* parent, DirectorPlayer*, int, void*);
    static void ProcessVisit(void* frame, Playable& playable, Playable*, DirectorPlayer* player, int port, void* extra);

private:
    // The node at `weight`, then its inputs; what every visit is handed
    // besides the node and its parent is the walk's own, kept below.
    void Walk(Playable* playable, Playable* parent, float weight);
    // A root's prepare walk below it, from its description; false (nothing
    // done) where the nodes must be read.
    bool WalkDescribedBelow(Playable& root);

    Visit m_Visit;
    bool m_PrepareWalk;  // m_Visit is PrepareVisit: nodes that prepare nothing are passed
    void* m_Context = nullptr;
    DirectorPlayer* m_Player = nullptr;
    int m_Port = 0;
    void* m_Extra = nullptr;
    bool m_JobSafe = true;
    uint64_t m_Hash = 0;
    bool m_FollowPlayingInputs;
    bool m_StopAtMainThreadNodes;
    bool m_Stopped = false;
    uint32_t m_SkipVisits = 0;
    uint32_t m_Visits = 0;
};
