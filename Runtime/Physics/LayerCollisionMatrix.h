#pragma once
// Which layers collide: 32 rows of 32 bits; bit j of row i set means layers
// i and j collide. Always exactly 32 rows: stored rows are padded with
// all-colliding rows or trimmed when loaded.
// Threading: changed on the main thread; read by the pair filter during
// the step, when nobody changes it.
#include <cstdint>
#include <vector>

class LayerCollisionMatrix
{
public:
    static constexpr int kLayerCount = 32;
    static constexpr uint32_t kAllLayers = 0xFFFFFFFF;

    LayerCollisionMatrix() : m_Rows(kLayerCount, kAllLayers) {}

    // Takes stored rows: missing rows collide with every layer, extra rows
    // are dropped.
    void SetRows(std::vector<uint32_t> rows);
    const std::vector<uint32_t>& GetRows() const { return m_Rows; }
    std::vector<uint32_t>& MutableRows() { return m_Rows; }

    // True when row first has the bit of second clear. Layers outside
    // [0, 31] log "layer numbers must be between 0 and 31" and give false.
    bool GetIgnoreCollision(int first, int second) const;
    void SetIgnoreCollision(int first, int second, bool ignore);
    // The pair filter's question: ignored when either direction says so.
    bool IgnoresPair(int first, int second) const;

private:
    static bool IsLayer(int layer) { return layer >= 0 && layer < kLayerCount; }
    std::vector<uint32_t> m_Rows;
};
