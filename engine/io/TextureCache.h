// The texture cache: each picture file decoded once and shared, kept across scene changes
// within a budget of bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"
#include "engine/io/PngReader.h"

namespace engine {

class Texture;

class TextureCache {
public:
    // Enough for the pictures of the few screens a player goes back and forth between.
    static constexpr std::size_t kDefaultBudget = 32u << 20;

    static TextureCache& instance();

    // The texture for a picture file found through the search paths: a PNG of at most
    // kMaxPictureSide pixels a side, refused by its header before anything is decoded
    // (PictureHeader.h). A missing, refused or undecodable file is a content error (reported once
    // per name until purged) and answers null.
    Texture* addImage(const std::string& name);
    // The same for a picture of unknown size (one downloaded, say), decoded only as large as
    // `fit` says (PngReader.h), so that its memory is bounded by where it is shown. Asked again
    // with another fit, the file is decoded afresh.
    Texture* addImage(const std::string& name, const PictureFit& fit);
    // Registers a texture made in memory under `name` (replacing any texture of that name), so
    // sprites can ask for it like a picture file. A null texture does nothing.
    void addTexture(const std::string& name, Texture* texture);
    // Forgets the texture of `name` (a file rewritten on disk is decoded afresh next time).
    void removeTextureForName(const std::string& name);
    // A texture already in the cache, or null.
    Texture* textureForName(const std::string& name) const;
    // Forgets every texture no node holds any more (held ones stay alive with their nodes).
    void removeAllTextures();
    // For a scene change: forgets textures no node holds any more, the longest unused first,
    // until the cache is within its budget (screens that come back often find theirs still
    // decoded); content errors are reported afresh.
    void releaseUnused();
    // The bytes the cache's pictures may take. Unheld textures are forgotten whenever a decode
    // or a scene change finds the cache over it; held ones stay whatever their size.
    void setBudget(std::size_t bytes) { budget_ = bytes; }
    std::size_t budget() const { return budget_; }
    // The bytes its pictures take now.
    std::size_t bytes() const { return bytes_; }

    std::size_t size() const { return textures_.size(); }
    // How many picture files have been decoded since the start.
    std::uint64_t decodeCount() const { return decodes_; }

private:
    struct Entry {
        RefPtr<Texture> texture;
        std::uint64_t lastUse = 0;
        PictureFit fit;
    };
    Texture* decode(const std::string& name, const PictureFit& fit);
    void insert(const std::string& name, Texture* texture, const PictureFit& fit);
    void erase(const std::string& name);
    void trimToBudget();

    std::unordered_map<std::string, Entry> textures_;
    std::unordered_map<std::string, bool> missing_;
    std::uint64_t uses_ = 0;
    std::uint64_t decodes_ = 0;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kDefaultBudget;
};

}  // namespace engine
