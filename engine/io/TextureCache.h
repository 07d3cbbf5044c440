// The texture cache: each picture file decoded once and shared until purged.
#pragma once

#include <string>
#include <unordered_map>

#include "engine/base/Ref.h"

namespace engine {

class Texture;

class TextureCache {
public:
    static TextureCache& instance();

    // The texture for a picture file found through the search paths: a PNG of at most
    // kMaxPictureSide pixels a side, refused by its header before anything is decoded
    // (PictureHeader.h). A missing, refused or undecodable file is a content error (reported once
    // per name until purged) and answers null.
    Texture* addImage(const std::string& name);
    // Registers a texture made in memory under `name` (replacing any texture of that name), so
    // sprites can ask for it like a picture file. A null texture does nothing.
    void addTexture(const std::string& name, Texture* texture);
    // Forgets the texture of `name` (a file rewritten on disk is decoded afresh next time).
    void removeTextureForName(const std::string& name);
    // A texture already in the cache, or null.
    Texture* textureForName(const std::string& name) const;
    // Forgets every texture no node holds any more (held ones stay alive with their nodes).
    void removeAllTextures();
    std::size_t size() const { return textures_.size(); }

private:
    std::unordered_map<std::string, RefPtr<Texture>> textures_;
    std::unordered_map<std::string, bool> missing_;
};

}  // namespace engine
