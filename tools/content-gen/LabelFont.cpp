// Label rendering through SDL_ttf, fitted to the picture and composited with a halo.
#include "tools/content-gen/LabelFont.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace contentgen {

namespace {

// Turns UTF-8 text into pixels and lays it centred on an image. The constructor settles on one
// font file; drawLabel then measures the split lines at shrinking sizes and renders each line
// twice, once in a halo colour and once in the text colour. measure and render take the mutex
// themselves and share one cache of opened sizes, so the private lookup beneath them must not lock
// again.
constexpr int kLargestText = 72;  // pixels; big backgrounds get a readable title, not a poster
constexpr int kSmallestText = 6;

// An empty text gives one empty line and a trailing newline adds another, so the result is never
// empty and its size can be divided by.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<std::string> defaultFontPaths() {
    return {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",
        "/usr/local/share/fonts/DejaVuSans-Bold.ttf",
    };
}

LabelFont::LabelFont(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) {
            path_ = candidate;
            break;
        }
    }
    if (path_.empty())
        return;
    if (TTF_Init() != 0) {
        path_.clear();
        return;
    }
    // Set before the trial opening, so the destructor still shuts SDL_ttf down when that opening
    // fails and the path is cleared.
    ttfStarted_ = true;
    // A file that exists but does not open as a font counts as no font.
    if (!font(16))
        path_.clear();
}

LabelFont::~LabelFont() {
    // Fonts have to be closed while SDL_ttf is still running, hence before TTF_Quit. Sizes that
    // failed to open are cached as null and skipped.
    for (auto& [size, font] : fonts_) {
        if (font)
            TTF_CloseFont(font);
    }
    if (ttfStarted_)
        TTF_Quit();
}

// Callers hold the mutex, except the constructor, where no other thread can have the object yet. A
// failed opening is cached too, so that size is not tried again.
TTF_Font* LabelFont::font(int pixelSize) {
    auto found = fonts_.find(pixelSize);
    if (found != fonts_.end())
        return found->second;
    TTF_Font* opened = TTF_OpenFont(path_.c_str(), pixelSize);
    fonts_[pixelSize] = opened;
    return opened;
}

std::pair<int, int> LabelFont::measure(const std::string& line, int pixelSize) {
    if (!available())
        return {0, 0};
    std::lock_guard lock(mutex_);
    TTF_Font* f = font(pixelSize);
    int w = 0, h = 0;
    // An empty line is measured as a space so that it still has a line height.
    if (!f || TTF_SizeUTF8(f, line.empty() ? " " : line.c_str(), &w, &h) != 0)
        return {0, 0};
    return {w, h};
}

Image LabelFont::render(const std::string& line, int pixelSize, Rgba color) {
    Image image;
    if (!available() || line.empty())
        return image;
    std::lock_guard lock(mutex_);
    TTF_Font* f = font(pixelSize);
    if (!f)
        return image;
    SDL_Surface* text =
        TTF_RenderUTF8_Blended(f, line.c_str(), SDL_Color{color.r, color.g, color.b, 255});
    if (!text)
        return image;
    // RGBA32 means the bytes r, g, b, a in memory order on either endianness, which lets the loop
    // below read channels by index.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(text);
    if (!rgba)
        return image;
    image = Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch because SDL may pad them beyond width * 4.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            const std::uint8_t* px = row + x * 4;
            image.at(x, y) =
                Rgba{px[0], px[1], px[2], static_cast<std::uint8_t>(px[3] * color.a / 255)};
        }
    }
    SDL_FreeSurface(rgba);
    return image;
}

void drawLabel(Image& image, const std::string& label, Rgba color, LabelFont& font) {
    if (label.empty() || !font.available())
        return;
    std::vector<std::string> lines = splitLines(label);

    // Start from a size that suits the picture's height, then shrink until every line fits.
    int size = std::clamp(static_cast<int>(image.height * 0.5 / lines.size()), kSmallestText,
                          kLargestText);
    int widest = 0, lineHeight = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        widest = 0;
        for (const std::string& line : lines) {
            auto [w, h] = font.measure(line, size);
            widest = std::max(widest, w);
            lineHeight = h;
        }
        if (widest == 0)
            return;
        // In a 100 x 100 picture with one line, size starts at 50; a measured width of 172 gives
        // 86 / 172 = 0.5, so the next try uses 25.
        double scale =
            std::min(image.width * 0.86 / widest,
                     image.height * 0.85 / (lineHeight * static_cast<double>(lines.size())));
        if (scale >= 1.0 || size == kSmallestText)
            break;
        size = std::max(kSmallestText, static_cast<int>(std::floor(size * scale)));
    }

    bool lightText = luminance(color) > 0.5;
    Rgba halo = lightText ? Rgba{0, 0, 0, 150} : Rgba{255, 255, 255, 150};
    halo.a = static_cast<std::uint8_t>(halo.a * color.a / 255);
    // At least 1, because it is also the step of the loops below and 0 would never end. Size 72
    // gives 3, sizes under 48 give 1.
    int halfWidth = std::max(1, size / 24);
    int top = (image.height - lineHeight * static_cast<int>(lines.size())) / 2;
    for (const std::string& line : lines) {
        Image text = font.render(line, size, color);
        Image shadow = font.render(line, size, halo);
        if (text.width > 0) {
            int left = (image.width - text.width) / 2;
            for (int dy = -halfWidth; dy <= halfWidth; dy += halfWidth) {
                for (int dx = -halfWidth; dx <= halfWidth; dx += halfWidth) {
                    if (dx || dy)
                        image.blendImage(shadow, left + dx, top + dy);
                }
            }
            image.blendImage(text, left, top);
        }
        // An empty line draws nothing but still moves the next one down.
        top += lineHeight;
    }
}

}  // namespace contentgen
