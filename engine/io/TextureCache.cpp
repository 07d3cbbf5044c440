// Decoding pictures once and sharing them.
#include "engine/io/TextureCache.h"

#include <SDL_image.h>

#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PictureHeader.h"
#include "engine/io/Texture.h"

namespace engine {

// Maps picture names to shared textures and remembers the names that failed, so a bad file is
// neither searched for nor reported on each request. addImage asks both maps, then finds the file,
// checks its header, decodes it and stores the result. Removing a name, or registering a texture
// under it, lifts the failure mark.
TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache;
    return *cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    // Asked before any file lookup, so a texture registered in memory wins over a picture file of
    // the same name.
    if (auto it = textures_.find(name); it != textures_.end())
        return it->second.get();
    if (missing_.count(name))
        return nullptr;
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        missing_[name] = true;
        reportContentError("picture", name + " not found");
        return nullptr;
    }
    // The header first: a few bytes may declare a picture that no memory can hold, and only
    // PNG is decoded, never whatever format the bytes happen to look like.
    PictureCheck check = checkPngFile(path);
    if (!check.ok) {
        missing_[name] = true;
        reportContentError("picture", name + " not decoded: " + check.problem);
        return nullptr;
    }
    SDL_Surface* surface = nullptr;
    if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
        surface = IMG_LoadPNG_RW(file);
        // The PNG loader leaves the stream open, so it is closed here whatever the outcome. A file
        // that could not be opened also leaves surface null and takes the error path below.
        SDL_RWclose(file);
    }
    if (!surface) {
        missing_[name] = true;
        reportContentError("picture", name + " could not be decoded: " + IMG_GetError());
        return nullptr;
    }
    Texture* texture = Texture::createWithSurface(surface, name);
    if (!texture)
        return nullptr;
    // The new texture is autoreleased; this entry holds the reference that keeps it alive
    // afterwards.
    textures_[name] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& name, Texture* texture) {
    if (!texture)
        return;
    textures_[name] = texture;
    missing_.erase(name);
}

void TextureCache::removeTextureForName(const std::string& name) {
    textures_.erase(name);
    // Without this, a name that failed once would go on answering null after its file appeared.
    missing_.erase(name);
}

Texture* TextureCache::textureForName(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    missing_.clear();
}

}  // namespace engine
