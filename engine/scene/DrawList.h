// What a frame draws: textured, coloured triangles in window pixels, grouped by texture.
//
// Nodes append their quads while the tree is visited; the renderer hands the vertex memory to
// SDL as it is (DrawVertex has SDL_Vertex's layout), merging neighbours that share a texture.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

class Texture;

struct DrawVertex {
    float x = 0, y = 0;  // window pixels, y down
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;  // normalised texture coordinates
};

struct DrawBatch {
    Texture* texture = nullptr;  // null draws flat colour
    float globalZ = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
};

class DrawList {
public:
    void clear();
    // Appends a quad given as four corners in the order bottom-left, bottom-right, top-left,
    // top-right (two triangles).
    void addQuad(Texture* texture, float globalZ, const DrawVertex corners[4]);
    // Appends triangles; `indices` are relative to the first of `vertices`.
    void addTriangles(Texture* texture, float globalZ, const DrawVertex* vertices,
                      std::uint32_t vertexCount, const int* indices, std::uint32_t indexCount);

    // Orders batches by global z (stable, so tree order holds within one z) and merges
    // neighbours with the same texture. Called once before drawing.
    void finish();

    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<int>& indices() const { return indices_; }
    const std::vector<DrawBatch>& batches() const { return batches_; }

private:
    void appendBatch(Texture* texture, float globalZ, std::uint32_t indexCount);

    std::vector<DrawVertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawBatch> batches_;
    bool hasGlobalZ_ = false;
};

}  // namespace engine
