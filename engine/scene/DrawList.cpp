// Building and ordering a frame's draw list.
#include "engine/scene/DrawList.h"

#include <algorithm>

namespace engine {

// Collects a frame's geometry in one vertex array and one index array, with batches naming ranges
// of the indices. Each add call appends its vertices and indices first and then records them
// through appendBatch, which extends the last batch when texture and global z match. After the
// last add, finish puts the batches in z order; clear starts the next frame.
void DrawList::clear() {
    vertices_.clear();
    indices_.clear();
    batches_.clear();
    hasGlobalZ_ = false;
}

void DrawList::appendBatch(Texture* texture, float globalZ, std::uint32_t indexCount) {
    if (globalZ != 0)
        hasGlobalZ_ = true;
    if (!batches_.empty()) {
        DrawBatch& last = batches_.back();
        if (last.texture == texture && last.globalZ == globalZ) {
            last.indexCount += indexCount;
            return;
        }
    }
    DrawBatch batch;
    batch.texture = texture;
    batch.globalZ = globalZ;
    // The indices are already in the array, so the range starts that many back: a second quad
    // makes 12, and 12 - 6 = 6.
    batch.firstIndex = static_cast<std::uint32_t>(indices_.size()) - indexCount;
    batch.indexCount = indexCount;
    batches_.push_back(batch);
}

void DrawList::addQuad(Texture* texture, float globalZ, const DrawVertex corners[4]) {
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), corners, corners + 4);
    // Corners 1 and 2 form the shared diagonal. With four vertices already stored, the triangles
    // are 4, 5, 6 and 5, 7, 6.
    const int quad[6] = {base, base + 1, base + 2, base + 1, base + 3, base + 2};
    indices_.insert(indices_.end(), quad, quad + 6);
    appendBatch(texture, globalZ, 6);
}

void DrawList::addTriangles(Texture* texture, float globalZ, const DrawVertex* vertices,
                            std::uint32_t vertexCount, const int* indices,
                            std::uint32_t indexCount) {
    int base = static_cast<int>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    for (std::uint32_t i = 0; i < indexCount; ++i)
        indices_.push_back(base + indices[i]);
    appendBatch(texture, globalZ, indexCount);
}

void DrawList::finish() {
    // With every z at zero, the order of adding is already the drawing order.
    if (!hasGlobalZ_)
        return;
    // Batches keep their index ranges, so reordering them is enough; the renderer then draws
    // batch by batch.
    std::stable_sort(batches_.begin(), batches_.end(),
                     [](const DrawBatch& a, const DrawBatch& b) { return a.globalZ < b.globalZ; });
}

}  // namespace engine
