// Uniform pictures and tinted copies for the software canvas, kept per canvas.
#include "engine/render/PictureVariants.h"

#include <algorithm>
#include <atomic>

namespace engine {

// Remembers by picture id whether a picture is one colour or opaque, and keeps tinted copies of
// picture regions so a repeated request need not multiply the pixels again. traitsOf() scans a
// picture only when its id is not in the map; tinted() finds a copy through tintIndex_, which
// points into tints_, a list ordered by last use. Both need a picture's pixels to stay the same
// under its id, since a hit does not look at them again.
std::uint64_t SoftwarePicture::newPictureId() {
    static std::atomic<std::uint64_t> next{1};
    return next++;
}

namespace {
// Pictures seen on a canvas are remembered by id; past this many, the list starts afresh (ids of
// pictures long gone would otherwise pile up).
constexpr std::size_t kMaxRememberedPictures = 4096;

std::uint32_t scaledChannel(std::uint32_t pixel, int shift, std::uint32_t by) {
    std::uint32_t c = pixel >> shift & 255;
    // Adding 127 rounds to the nearest: 200 scaled by 128 gives (25600 + 127) / 255 = 100, and
    // scaling by 255 changes nothing.
    return ((c * by + 127) / 255) << shift;
}
}  // namespace

const PictureVariants::Traits& PictureVariants::traitsOf(const SoftwarePicture& picture) {
    auto found = traits_.find(picture.id);
    if (found != traits_.end())
        return found->second;
    // Emptying the map ends every reference returned earlier, so a caller may keep one only until
    // a call with a new picture.
    if (traits_.size() >= kMaxRememberedPictures)
        traits_.clear();
    Traits traits;
    const std::vector<std::uint32_t>& p = picture.pixels;
    if (!p.empty()) {
        bool uniform = true, opaque = true;
        for (std::uint32_t q : p) {
            uniform = uniform && q == p[0];
            opaque = opaque && q >= 0xff000000u;
            if (!uniform && !opaque)
                break;
        }
        if (uniform)
            traits.uniform = p[0];
        traits.opaque = opaque;
    }
    return traits_.emplace(picture.id, traits).first->second;
}

std::size_t PictureVariants::TintKeyHash::operator()(const TintKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.picture);
    for (std::uint64_t part :
         {std::uint64_t(k.x0) << 32 | std::uint32_t(k.y0),
          std::uint64_t(k.x1) << 32 | std::uint32_t(k.y1), std::uint64_t(k.rgb)})
        h ^= std::hash<std::uint64_t>()(part) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

const SoftwarePicture* PictureVariants::tinted(const SoftwarePicture& picture, int x0, int y0,
                                               int x1, int y1, std::uint8_t r, std::uint8_t g,
                                               std::uint8_t b) {
    x0 = std::clamp(x0, 0, picture.width);
    x1 = std::clamp(x1, 0, picture.width);
    y0 = std::clamp(y0, 0, picture.height);
    y1 = std::clamp(y1, 0, picture.height);
    if (x1 <= x0 || y1 <= y0)
        return nullptr;
    std::size_t bytes = std::size_t(x1 - x0) * std::size_t(y1 - y0) * 4;
    // A copy above the whole budget is refused here; the loop below would otherwise empty the list
    // and still find no room.
    if (bytes > kTintBudgetBytes)
        return nullptr;
    TintKey key{picture.id, x0, y0, x1, y1, std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b};
    if (auto found = tintIndex_.find(key); found != tintIndex_.end()) {
        // Splicing moves the node without copying it, so the iterator in tintIndex_ stays good and
        // this entry becomes the last to be evicted.
        tints_.splice(tints_.begin(), tints_, found->second);
        return &tints_.front().copy;
    }
    while (!tints_.empty() && tintBytes_ + bytes > kTintBudgetBytes) {
        tintBytes_ -= tints_.back().copy.pixels.size() * 4;
        tintIndex_.erase(tints_.back().key);
        tints_.pop_back();
    }
    tints_.push_front({key, {}});
    SoftwarePicture& copy = tints_.front().copy;
    copy.width = x1 - x0;
    copy.height = y1 - y0;
    copy.pixels.resize(bytes / 4);
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* from = &picture.pixels[std::size_t(y) * picture.width + x0];
        std::uint32_t* to = &copy.pixels[std::size_t(y - y0) * copy.width];
        for (int x = 0; x < copy.width; ++x) {
            std::uint32_t p = from[x];
            // Premultiplied: scaling the colour keeps it within the alpha.
            to[x] = (p & 0xff000000u) | scaledChannel(p, 16, r) | scaledChannel(p, 8, g) |
                    scaledChannel(p, 0, b);
        }
    }
    tintIndex_.emplace(key, tints_.begin());
    tintBytes_ += bytes;
    // Points into the list node, so it holds only until a later call evicts this entry.
    return &copy;
}

}  // namespace engine
