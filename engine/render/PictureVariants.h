// What the software canvas derives from a picture to draw it in fewer or cheaper passes: whether
// every pixel is the same (then a quad of it is a solid fill) or opaque (then it is copied, not
// blended), and tinted copies of a part of it (then a tinted quad is one plain composite
// instead of two). One per canvas, so one thread's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <unordered_map>

#include "engine/render/SoftwarePicture.h"

namespace engine {

class PictureVariants {
public:
    // The bytes the tinted copies may take together; the least recently used go first.
    static constexpr std::size_t kTintBudgetBytes = 4u << 20;

    // The one premultiplied a8r8g8b8 pixel of a picture whose pixels are all alike, else none.
    std::optional<std::uint32_t> uniformPixel(const SoftwarePicture& picture) {
        return traitsOf(picture).uniform;
    }
    // Whether every pixel of the picture is fully opaque (then drawing it over is a copy).
    bool isOpaque(const SoftwarePicture& picture) { return traitsOf(picture).opaque; }

    // The columns [x0, x1) and rows [y0, y1) of `picture` with each colour channel scaled by the
    // tint (0..255; alpha kept), as a picture of their own. Null when the part is empty or
    // larger than the whole budget.
    const SoftwarePicture* tinted(const SoftwarePicture& picture, int x0, int y0, int x1, int y1,
                                  std::uint8_t r, std::uint8_t g, std::uint8_t b);

    std::size_t tintBytes() const { return tintBytes_; }
    std::size_t tintCount() const { return tints_.size(); }

private:
    struct Traits {
        std::optional<std::uint32_t> uniform;
        bool opaque = false;
    };
    const Traits& traitsOf(const SoftwarePicture& picture);

    struct TintKey {
        std::uint64_t picture;
        int x0, y0, x1, y1;
        std::uint32_t rgb;
        bool operator==(const TintKey&) const = default;
    };
    struct TintKeyHash {
        std::size_t operator()(const TintKey& k) const;
    };
    struct Tint {
        TintKey key;
        SoftwarePicture copy;
    };

    std::unordered_map<std::uint64_t, Traits> traits_;
    std::list<Tint> tints_;  // most recently used first
    std::unordered_map<TintKey, std::list<Tint>::iterator, TintKeyHash> tintIndex_;
    std::size_t tintBytes_ = 0;
};

}  // namespace engine
