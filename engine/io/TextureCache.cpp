// Decoding pictures once and sharing them.
#include "engine/io/TextureCache.h"

#include <SDL_image.h>

#include <algorithm>
#include <vector>

#include "engine/base/ContentError.h"
#include "engine/io/FileUtils.h"
#include "engine/io/PictureHeader.h"
#include "engine/io/Texture.h"

namespace engine {

// Maps picture names to shared textures, decoding a file on the first request and answering later
// ones from memory. A request tries the stored textures, then the names that failed before, and
// only then the disk. Whatever is stored or dropped singly goes through insert and erase, which
// keep the byte total in step with the map; trimToBudget relies on that total. The one instance is
// never deleted.
TextureCache& TextureCache::instance() {
    static TextureCache* cache = new TextureCache;
    return *cache;
}

Texture* TextureCache::addImage(const std::string& name) {
    return addImage(name, PictureFit{});
}

Texture* TextureCache::addImage(const std::string& name, const PictureFit& fit) {
    // The fit must match as well as the name: a picture stored at most 256 pixels wide does not
    // answer a request for the whole one, which is decoded and takes its place.
    if (auto it = textures_.find(name); it != textures_.end() && it->second.fit == fit) {
        it->second.lastUse = ++uses_;
        return it->second.texture.get();
    }
    // Failures are kept by name alone, whatever the fit, so a bad file is not read and reported
    // again on every request.
    if (missing_.count(name))
        return nullptr;
    return decode(name, fit);
}

Texture* TextureCache::decode(const std::string& name, const PictureFit& fit) {
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) {
        missing_[name] = true;
        reportContentError("picture", name + " not found");
        return nullptr;
    }
    ++decodes_;
    SDL_Surface* surface = nullptr;
    std::string problem;
    if (fit.isWhole()) {
        // The header first: a few bytes may declare a picture that no memory can hold, and only
        // PNG is decoded, never whatever format the bytes happen to look like.
        PictureCheck check = checkPngFile(path);
        if (!check.ok) {
            missing_[name] = true;
            reportContentError("picture", name + " not decoded: " + check.problem);
            return nullptr;
        }
        if (SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb")) {
            surface = IMG_LoadPNG_RW(file);
            SDL_RWclose(file);
        }
        if (!surface)
            problem = IMG_GetError();
    } else {
        surface = decodePng(path, fit, problem);
    }
    if (!surface) {
        missing_[name] = true;
        reportContentError("picture", name + " could not be decoded: " + problem);
        return nullptr;
    }
    Texture* texture = Texture::createWithSurface(surface, name);
    if (!texture)
        return nullptr;
    insert(name, texture, fit);
    trimToBudget();
    return texture;
}

void TextureCache::addTexture(const std::string& name, Texture* texture) {
    if (!texture)
        return;
    // Stored with the empty fit, so a plain addImage(name) finds it without looking for a file.
    insert(name, texture, PictureFit{});
    missing_.erase(name);
}

void TextureCache::removeTextureForName(const std::string& name) {
    erase(name);
    missing_.erase(name);
}

Texture* TextureCache::textureForName(const std::string& name) const {
    // Looking a texture up here does not renew lastUse, so it does not delay trimming.
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.texture.get();
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    bytes_ = 0;
    missing_.clear();
}

void TextureCache::releaseUnused() {
    missing_.clear();
    trimToBudget();
}

void TextureCache::trimToBudget() {
    if (bytes_ <= budget_)
        return;
    // Held only here: no node, capture or screen has it, so it can be decoded again if asked for.
    std::vector<std::pair<std::uint64_t, std::string>> unused;
    // Names are gathered first because erasing inside this loop would invalidate its iterator.
    for (const auto& [name, entry] : textures_)
        if (entry.texture->refCount() == 1)
            unused.emplace_back(entry.lastUse, name);
    std::sort(unused.begin(), unused.end());  // the longest unused first
    for (const auto& [lastUse, name] : unused) {
        // With 40 MiB held against a budget of 32 MiB, two unheld 1024 x 1024 pictures of 4 MiB
        // each go, then the loop stops.
        if (bytes_ <= budget_)
            break;
        erase(name);
    }
}

void TextureCache::insert(const std::string& name, Texture* texture, const PictureFit& fit) {
    erase(name);
    textures_[name] = Entry{texture, ++uses_, fit};
    bytes_ += texture->byteSize();
}

void TextureCache::erase(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end())
        return;
    // Subtracted before the entry goes, since dropping it may free the texture.
    bytes_ -= it->second.texture->byteSize();
    textures_.erase(it);
}

}  // namespace engine
