/*
 * Spreads a weight of 1 from node 0 of a blend tree down to its clip nodes and gathers the
 * weighted clips and their duration. EvaluateBlendTree makes one pass in index order: an inner
 * node turns parameter values into child weights, and each child receives its share times the
 * parent's own weight, so a parent has to stand before its children in the node array. The
 * childWeights scratch is reused by the inner nodes and is folded into nodeWeights before the next
 * one overwrites it. The freeform kinds also fill workspace.points, one entry per child, before
 * they compare pairs of children.
 */
#include "Runtime/Animation/Runtime/BlendTree.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Runtime/AnimationWorkspaces.h"

namespace torvane
{
namespace
{
// In m_ClipID this value marks an inner node; any other value makes the node a clip leaf.
constexpr UInt32 kNoClip = 0xFFFFFFFFu;
constexpr float kBlendPi = 3.14159265358979f;
// Below this a determinant or squared length counts as zero.
constexpr float kBlendEpsilon = 1e-12f;

bool IsOrigin(const Vector2f& a)
{
    return a.x == 0.0f && a.y == 0.0f;
}

// Linear blend between the two thresholds around x, which relies on ascending thresholds. With
// thresholds 0, 1, 3 and x = 2, child 0 gets 0 because x is past its upper neighbour, child 1 gets
// (2 - 3) / (1 - 3) = 0.5 and child 2 gets (2 - 1) / (3 - 1) = 0.5.
void Blend1dWeights(const Blend1dDataConstant& data, float* weights, UInt32 count, float x)
{
    const float* t = data.m_ChildThresholdArray.begin();
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. After clamping, an input past either end gives the end child full weight.
    x = std::clamp(x, t[0], std::max(t[0], t[count - 1]));
    for (UInt32 i = 0; i < count; ++i)
    {
        const float v = t[i];
        float b;
        if (x >= v)
        {
            if (i == count - 1)
            {
                weights[i] = 1.0f;
                continue;
            }
            if (x > t[i + 1])
            {
                weights[i] = 0.0f;
                continue;
            }
            b = t[i + 1];
        }
        else
        {
            if (i == 0)
            {
                weights[i] = 1.0f;
                continue;
            }
            if (x < t[i - 1])
            {
                weights[i] = 0.0f;
                continue;
            }
            b = t[i - 1];
        }
        // b is the neighbouring threshold on the side of x. Equal thresholds would divide by zero,
        // so such a child gets 1; the caller scales the sum back.
        weights[i] = v - b == 0.0f ? 1.0f : (x - b) / (v - b);
    }
}

// Finds the nearest child direction on each side of the input and writes the input as a mix of
// those two positions, the rest going to the centre child.
void Blend2dSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, UInt32 count, float x, float y)
{
    const Vector2f* p = data.m_ChildPositionArray.begin();
    std::fill(weights, weights + count, 0.0f);
    if (count == 1)
    {
        weights[0] = 1.0f;
        return;
    }
    // The origin has no direction to compare: the first child placed there takes everything, or
    // all children share equally.
    if (x == 0.0f && y == 0.0f)
    {
        for (UInt32 i = 0; i < count; ++i)
            if (IsOrigin(p[i]))
            {
                weights[i] = 1.0f;
                return;
            }
        std::fill(weights, weights + count, 1.0f / float(count));
        return;
    }
    SInt32 centre = -1, right = -1, left = -1;
    float rightDot = -100000.0f, leftDot = -100000.0f;
    for (UInt32 i = 0; i < count; ++i)
    {
        if (IsOrigin(p[i]))
        {
            if (centre >= 0)
                return;  // two centre children: no weights
            centre = SInt32(i);
            continue;
        }
        const float length = Magnitude(p[i]);
        const Vector2f u(p[i].x / length, p[i].y / length);
        // u has unit length, so for a given input a larger dot means a smaller angle, however far
        // out the child lies. A positive cross puts the child clockwise of the input (right); an
        // aligned or opposite child counts as left.
        const float dot = u.x * x + u.y * y;
        const float cross = u.x * y - u.y * x;
        if (cross > 0.0f)
        {
            if (dot > rightDot)
            {
                rightDot = dot;
                right = SInt32(i);
            }
        }
        else if (dot > leftDot)
        {
            leftDot = dot;
            left = SInt32(i);
        }
    }
    // Stays at 1 unless there is a neighbour on both sides.
    float centreWeight = 1.0f;
    if (right >= 0 && left >= 0)
    {
        const Vector2f a = p[right], b = p[left];
        // Solves input = wr * a + wl * b by Cramer's rule. For a = (1, 0), b = (0, 1) and input
        // (0.25, 0.5), det is 1, wr 0.25 and wl 0.5, which leaves 0.25 for the centre.
        const float det = a.x * b.y - a.y * b.x;
        float wr, wl;
        if (std::fabs(det) > kBlendEpsilon)
        {
            wr = (b.y * x - b.x * y) / det;
            wl = (a.x * y - a.y * x) / det;
        }
        else
        {
            // Collinear neighbours span no area: blend along the nearer one
            // alone, as a one-dimensional blend from the centre.
            const bool rightNearer = rightDot >= leftDot;
            const Vector2f n = rightNearer ? a : b;
            const float along = std::clamp((n.x * x + n.y * y) / Dot(n, n), 0.0f, 1.0f);
            wr = rightNearer ? along : 0.0f;
            wl = rightNearer ? 0.0f : along;
        }
        centreWeight = 1.0f - wr - wl;
        // The input lies beyond the line through the two neighbours, so they are scaled to sum to
        // 1: input (1, 1) in the example above gives 0.5 each and no centre.
        if (centreWeight < 0.0f)
        {
            const float sum = wr + wl;
            wr /= sum;
            wl /= sum;
            centreWeight = 0.0f;
        }
        else if (centreWeight > 1.0f)
        {
            wr = wl = 0.0f;
            centreWeight = 1.0f;
        }
        weights[right] = wr;
        weights[left] = wl;
    }
    // Without a centre child its share is spread over all children, the two neighbours included,
    // so the sum is unchanged: 0.25 over two children adds 0.125 to each.
    if (centre >= 0)
        weights[centre] = centreWeight;
    else
        for (UInt32 i = 0; i < count; ++i)
            weights[i] += centreWeight / float(count);
}

float WeightSum(const float* weights, UInt32 count)
{
    float sum = 0.0f;
    for (UInt32 i = 0; i < count; ++i)
        sum += weights[i];
    return sum;
}

// The weights must not be negative and count must not be 0. Weights 0.5 and 0.3 become 0.625 and
// 0.375.
void NormalizeOrEqual(float* weights, UInt32 count)
{
    const float sum = WeightSum(weights, count);
    if (sum > 0.0f)
        for (UInt32 i = 0; i < count; ++i)
            weights[i] /= sum;
    else
        std::fill(weights, weights + count, 1.0f / float(count));
}

// The angle (x) and magnitude difference (y) of every child from the input.
struct FreeformDirectional
{
    const Blend2dDataConstant& data;
    const Vector2f* q;
    UInt32 count;
    float magnitude;
    bool inputAtOrigin;

    // Zero when the pair is coincident (no direction between them): such a
    // pair tells the two children nothing and is skipped.
    bool PairWeight(UInt32 i, UInt32 j, float& weight) const
    {
        const Vector2f* p = data.m_ChildPositionArray.begin();
        // The pair tables are count x count, with j choosing the row and i the column; the
        // cartesian kind indexes them the same way.
        const UInt32 k = i + j * count;
        float e = data.m_ChildPairVectorArray[k].x;
        const float f = data.m_ChildPairVectorArray[k].y;
        const float g = (magnitude - data.m_ChildMagnitudeArray[i]) * data.m_ChildPairAvgMagInvArray[k];
        float l = q[i].x;
        // A child at the origin has no angle of its own, so the pair's angle is taken from the
        // input's angle to the other child. If that is child j, e equals l and the angle term
        // cancels from the weight, leaving the magnitudes to decide. Setting l to e for an input
        // at the origin has the same effect.
        if (IsOrigin(p[i]))
            e = q[j].x;
        else if (IsOrigin(p[j]))
            e = q[i].x;
        else if (e == 0.0f || inputAtOrigin)
            l = e;
        const float lengthSquared = e * e + f * f;
        // Written as a negated comparison so that a NaN length is skipped too.
        if (!(lengthSquared > kBlendEpsilon))
            return false;
        // One minus the input's progress from child i towards child j: with e = 1, f = 0 and l =
        // 0.25 the weight is 0.75. It is 1 at child i and falls to 0 at child j.
        weight = 1.0f - (e * l + f * g) / lengthSquared;
        return true;
    }
};

void Blend2dFreeformDirectionalWeights(const Blend2dDataConstant& data, BlendTreeWorkspace& workspace, float* weights,
                                       UInt32 count, float x, float y)
{
    const Vector2f* p = data.m_ChildPositionArray.begin();
    Vector2f* q = reinterpret_cast<Vector2f*>(workspace.points);
    const Vector2f input(x, y);
    const float d = Magnitude(input);
    const bool inputAtOrigin = x == 0.0f && y == 0.0f;
    // Has to finish for all children before the weights are computed, since PairWeight reads the
    // entries of both i and j.
    for (UInt32 i = 0; i < count; ++i)
    {
        const float magnitudeDelta = d - data.m_ChildMagnitudeArray[i];
        if (!inputAtOrigin && !IsOrigin(p[i]))
        {
            // Rounding can push the cosine slightly outside -1 to 1, where acos returns NaN. acos
            // also loses the side, so the cross product below restores the sign: negative when the
            // input is clockwise of the child.
            float angle = std::acos(std::clamp(Dot(p[i], input) / (d * Magnitude(p[i])), -1.0f, 1.0f));
            if (p[i].x * y - p[i].y * x < 0.0f)
                angle = -angle;
            q[i] = Vector2f(angle, magnitudeDelta);
        }
        else
            q[i] = Vector2f(0.0f, magnitudeDelta);
    }
    const FreeformDirectional pairs{data, q, count, d, inputAtOrigin};
    for (UInt32 i = 0; i < count; ++i)
    {
        // Upper limit by angle alone: 1 in the child's own direction, 0.5 at a right angle, 0
        // opposite. Neighbours can only lower it.
        float w = 1.0f - std::fabs(q[i].x) / kBlendPi;
        const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[i];
        for (UInt32 j : neighbours.m_NeighborArray)
        {
            float h;
            if (!pairs.PairWeight(i, j, h))
                continue;
            // The input is level with or past this neighbour, and no later minimum could raise the
            // weight again.
            if (h <= 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
    }
    NormalizeOrEqual(weights, count);
}

// The same idea on plain positions: each neighbour limits child i by how far the input has moved
// towards it, and the smallest limit wins.
void Blend2dFreeformCartesianWeights(const Blend2dDataConstant& data, BlendTreeWorkspace& workspace, float* weights,
                                     UInt32 count, float x, float y)
{
    const Vector2f* p = data.m_ChildPositionArray.begin();
    Vector2f* q = reinterpret_cast<Vector2f*>(workspace.points);
    for (UInt32 i = 0; i < count; ++i)
        q[i] = Vector2f(x - p[i].x, y - p[i].y);
    for (UInt32 i = 0; i < count; ++i)
    {
        float w = 1.0f;
        for (UInt32 j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            const UInt32 k = j * count + i;
            // With pair vector (2, 0), scale 0.25 and an input 0.5 to the right of child i, m is 1
            // - 1 * 0.25 = 0.75.
            const float m = 1.0f - Dot(data.m_ChildPairVectorArray[k], q[i]) * data.m_ChildPairAvgMagInvArray[k];
            if (m < 0.0f)
            {
                w = 0.0f;
                break;
            }
            w = std::min(w, m);
        }
        weights[i] = w;
    }
    // Every weight 0 (an input outside every child's reach) shares the
    // weight equally instead of dividing by zero.
    NormalizeOrEqual(weights, count);
}

// Duplicate 1D thresholds give full weight to each of the equal children;
// their sum above 1 is brought back to 1 so the node's weight is not
// multiplied (values, positions and root motion would be doubled).
void NormalizeAboveOne(float* weights, UInt32 count)
{
    const float sum = WeightSum(weights, count);
    if (sum > 1.0f)
        for (UInt32 i = 0; i < count; ++i)
            weights[i] /= sum;
}

// One parameter per child, used directly as its weight. An ID of 0xFFFFFFFF or an unreadable
// parameter gives 0, and a negative value is stored as 0.
void DirectWeights(const BlendTreeNodeConstant& node, const BlendTreeInput& input, float* weights, UInt32 count)
{
    const BlendDirectDataConstant& data = *node.m_BlendDirectData;
    float total = 0.0f;
    for (UInt32 k = 0; k < count; ++k)
    {
        float w = 0.0f;
        const UInt32 id = data.m_ChildBlendEventIDArray[k];
        if (id != 0xFFFFFFFFu && !ReadBlendParameter(input, id, w))
            w = 0.0f;
        weights[k] = std::max(w, 0.0f);
        total += w;
    }
    // Without the flag the weights may sum above 1 and are passed on like that. With it, 1.5 and
    // 0.5 become 0.75 and 0.25.
    if (total > 1.0f && data.m_NormalizedBlendValues)
        for (UInt32 k = 0; k < count; ++k)
            weights[k] /= total;
}
} // namespace

// Goes through two tables: the ID finds an entry in the value array, whose m_Index then addresses
// the current float values. It also fails when there are no current values or the index is past
// them, and leaves `value` untouched on failure.
bool ReadBlendParameter(const BlendTreeInput& input, UInt32 id, float& value)
{
    const SInt32 found = FindValueIndex(input.values, id);
    if (found < 0 || input.current == nullptr)
        return false;
    const UInt32 index = input.values->m_ValueArray[UInt32(found)].m_Index;
    if (index >= input.current->m_FloatValues.size())
        return false;
    value = input.current->m_FloatValues[index];
    return true;
}

void ComputeBlendTreeChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace,
                                  float* childWeights, float x, float y)
{
    const UInt32 count = node.m_ChildIndices.size();
    // The 1D kind reads element count - 1, which would wrap around for an unsigned 0.
    if (count == 0)
        return;
    switch (node.m_BlendType)
    {
    case kBlendTreeSimple1D:
        Blend1dWeights(*node.m_Blend1dData, childWeights, count, x);
        return;
    case kBlendTreeSimpleDirectional2D:
        Blend2dSimpleDirectionalWeights(*node.m_Blend2dData, childWeights, count, x, y);
        return;
    case kBlendTreeFreeformDirectional2D:
        Blend2dFreeformDirectionalWeights(*node.m_Blend2dData, workspace, childWeights, count, x, y);
        return;
    case kBlendTreeFreeformCartesian2D:
        Blend2dFreeformCartesianWeights(*node.m_Blend2dData, workspace, childWeights, count, x, y);
        return;
    // Direct nodes end up here too; their weights come from DirectWeights, which needs the
    // parameter input.
    default:
        std::fill(childWeights, childWeights + count, 0.0f);
        return;
    }
}

const BlendTreeNodeConstant* SingleClipLeaf(const BlendTreeConstant& tree)
{
    if (tree.m_NodeArray.size() != 1 || tree.m_NodeArray[0]->m_ClipID == kNoClip)
        return nullptr;
    return tree.m_NodeArray[0].Get();
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output,
                       BlendTreeWorkspace& workspace, const AnimationClipSet* clipTable)
{
    // Clearing every slot first means the list ends with -1 wherever writing stops; a completely
    // full output has no end mark.
    for (UInt32 i = 0; i < output.capacity; ++i)
        output.leaves[i].clipID = -1;
    output.duration = 0.0f;
    const UInt32 nodeCount = tree.m_NodeArray.size();
    if (nodeCount == 0 || workspace.nodeWeights == nullptr)
    {
        output.duration = 1.0f;
        return;
    }
    float* nodeWeights = workspace.nodeWeights;
    float* childWeights = workspace.childWeights;
    std::fill(nodeWeights, nodeWeights + nodeCount, 0.0f);
    nodeWeights[0] = 1.0f;
    UInt32 leafCounter = 0, written = 0;
    float weightSum = 0.0f;
    for (UInt32 i = 0; i < nodeCount; ++i)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[i];
        if (node.m_ClipID != kNoClip)
        {
            const float weight = nodeWeights[i];
            // Once the output is full, further leaves are dropped and count neither in the
            // duration nor in weightSum.
            if (weight > 0.0f && written < output.capacity)
            {
                output.leaves[written++] = MakeBlendTreeLeaf(node, weight, SInt32(leafCounter));
                output.duration += BlendTreeLeafDuration(node, clipTable) * weight;
                weightSum += weight;
            }
            // Counts clip nodes of zero weight as well, so a clip keeps its leafIndex while the
            // parameters change.
            ++leafCounter;
            continue;
        }
        const UInt32 children = node.m_ChildIndices.size();
        if (children == 0)
            continue;
        float x = 0.0f, y = 0.0f;
        // The order of the tests matters: each branch reads just the parameters its kind needs,
        // and a failed read falls through to the zero weights at the end.
        if (node.m_BlendType == kBlendTreeDirect)
            DirectWeights(node, input, childWeights, children);
        else if (node.m_BlendType == kBlendTreeSimple1D && ReadBlendParameter(input, node.m_BlendEventID, x))
        {
            ComputeBlendTreeChildWeights(node, workspace, childWeights, x, 0.0f);
            NormalizeAboveOne(childWeights, children);
        }
        else if (node.m_BlendType != kBlendTreeSimple1D && node.m_BlendType < kBlendTreeDirect &&
                 ReadBlendParameter(input, node.m_BlendEventID, x) && ReadBlendParameter(input, node.m_BlendEventYID, y))
            ComputeBlendTreeChildWeights(node, workspace, childWeights, x, y);
        else
            // A missing parameter or an unknown kind: the children get no
            // weight rather than whatever the previous node left here.
            std::fill(childWeights, childWeights + children, 0.0f);
        // Assigns rather than adds, so a node's weight comes from the last parent that names it.
        for (UInt32 k = 0; k < children; ++k)
            nodeWeights[node.m_ChildIndices[k]] = childWeights[k] * nodeWeights[i];
    }
    // Turns the weighted sum into an average when part of the weight reached no written leaf: one
    // leaf of duration 2 at weight 0.25 adds 0.5, and 0.5 / 0.25 gives 2 again. A sum above 1 is
    // not divided, and with no leaf at all the duration is 1.
    if (weightSum <= 0.0f)
        output.duration = 1.0f;
    else if (weightSum < 1.0f)
        output.duration /= weightSum;
}
} // namespace torvane
