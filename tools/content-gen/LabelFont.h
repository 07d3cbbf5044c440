// The font that draws picture labels (DejaVu Sans Bold, found at fixed paths, no fontconfig).
//
// Safe to share between worker threads: SDL_ttf's FreeType state is not, so every call into it
// holds one lock. Without a font, labels are skipped and pictures are drawn without text.
#pragma once

#include <SDL_ttf.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tools/content-gen/Image.h"

namespace contentgen {

// Where Debian and other common layouts put the bold DejaVu font.
std::vector<std::string> defaultFontPaths();

class LabelFont {
public:
    // Opens the first of `candidates` that exists; none found leaves the font unavailable.
    explicit LabelFont(const std::vector<std::string>& candidates);
    ~LabelFont();
    LabelFont(const LabelFont&) = delete;
    LabelFont& operator=(const LabelFont&) = delete;

    bool available() const { return !path_.empty(); }
    // The font file in use, or empty when there is none.
    const std::string& path() const { return path_; }

    // Width and height in pixels of one line of text at `pixelSize`; {0, 0} on failure.
    std::pair<int, int> measure(const std::string& line, int pixelSize);
    // One line of text rendered anti-aliased in `color`; an empty image on failure.
    Image render(const std::string& line, int pixelSize, Rgba color);

private:
    TTF_Font* font(int pixelSize);

    std::string path_;
    bool ttfStarted_ = false;
    std::mutex mutex_;
    std::map<int, TTF_Font*> fonts_;  // by pixel size
};

// Draws the recipe's label centred on the picture, shrunk to fit, over a thin contrasting halo
// so it reads on any fill. Lines are split at "\n". Does nothing without a font or label.
void drawLabel(Image& image, const std::string& label, Rgba color, LabelFont& font);

}  // namespace contentgen
