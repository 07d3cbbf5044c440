// Composing the page's icons: each layer's picture scaled with area sampling into its box, laid
// over the layers below, then written as a PNG (or a PNG inside an .ico for the favicon).
#include "tools/content-gen/WebIcons.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>

#include "tools/content-gen/FileOps.h"
#include "tools/content-gen/ManifestReader.h"
#include "tools/content-gen/Picture.h"

namespace contentgen {

namespace fs = std::filesystem;

namespace {

// Works in two stages that share only the recipe list. Loading parses the manifest, reads the
// named designs first and then gives each icon entry its own copy of the layers of the design it
// names. Drawing lays those layers over one another from the bottom up, saves the result as a PNG
// in a temporary file, reads the bytes back, wraps them for an .ico, and replaces the target only
// if the bytes differ. Faults are collected as text instead of ending the run, so one bad entry or
// picture does not stop the others.
constexpr int kLargestIcon = 1024;

// Calls `read` with a reader for each object of `list`, named "<stem> N"; anything else in the
// list is an error.
template <typename Read>
void eachEntry(json_t* list, const std::string& stem, std::vector<std::string>& errors, Read read) {
    // For a value that is not an array json_array_size gives 0, so nothing is read and no error is
    // added here. Numbers in messages start at 1: index 0 is reported as "entry 1".
    for (std::size_t i = 0; i < json_array_size(list); ++i) {
        std::string at = stem + " " + std::to_string(i + 1);
        json_t* entry = json_array_get(list, i);
        if (!json_is_object(entry)) {
            errors.push_back(at + ": must be an object");
            continue;
        }
        EntryReader reader(entry, at, errors);
        read(entry, reader);
    }
}

// Returns only the layers without faults. A design can thus come back shorter than written, or
// empty, and only `errors` tells the caller so.
std::vector<IconLayer> readLayers(json_t* list, const std::string& where,
                                  std::vector<std::string>& errors) {
    std::vector<IconLayer> layers;
    if (!json_is_array(list) || json_array_size(list) == 0) {
        errors.push_back(where + ": must be a non-empty array of layers");
        return layers;
    }
    eachEntry(list, where + " layer", errors, [&](json_t* entry, EntryReader& reader) {
        IconLayer layer;
        auto picture = reader.text("picture");
        if (!picture || !fileNameProblem(*picture, ".png").empty())
            reader.error("\"picture\" must name a .png picture of the asset folder");
        else
            layer.picture = *picture;
        // Without a "box" the layer keeps its default {0, 0, 1, 1}, the whole icon.
        if (reader.has("box")) {
            json_t* box = json_object_get(entry, "box");
            bool ok = json_is_array(box) && json_array_size(box) == 4;
            // Stops at the first value that is not a number. The box may then be half filled, but
            // the error below keeps the layer out of the list.
            for (std::size_t k = 0; ok && k < 4; ++k) {
                json_t* v = json_array_get(box, k);
                ok = json_is_number(v);
                if (ok)
                    layer.box[k] = json_number_value(v);
            }
            // Width and height must be positive because drawLayer derives its scale from them. x
            // and y are not limited here; drawLayer cuts the box to the icon.
            ok = ok && layer.box[2] > 0 && layer.box[3] > 0;
            if (!ok)
                reader.error("\"box\" must be [x, y, width, height] in fractions of the icon");
        }
        auto fit = reader.text("fit");
        if (fit && *fit != "contain" && *fit != "cover")
            reader.error("\"fit\" must be \"contain\" or \"cover\"");
        // A missing "fit" means contain.
        layer.cover = fit && *fit == "cover";
        // Reports unknown fields, so it has to come after the fields are read and before failed()
        // decides whether the layer is kept.
        reader.finish();
        if (!reader.failed())
            layers.push_back(layer);
    });
    return layers;
}

// On failure returns false and leaves `image` untouched. RGBA32 puts the bytes in memory as R, G,
// B, A on any byte order, which the indexing by 4 * x relies on.
bool loadPicture(const fs::path& path, Image& image) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return false;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba)
        return false;
    image = Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y) {
        // Rows are stepped by pitch, not 4 * w, since SDL may pad each row.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x)
            image.at(x, y) = Rgba{row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    SDL_FreeSurface(rgba);
    return true;
}

// `source` scaled to width x height: each pixel the mean of a grid of samples over the source
// area it covers (enough samples that shrinking by any factor keeps every source pixel's share),
// with colours weighted by their alpha so that clear edges do not darken.
Image scaled(const Image& source, int width, int height) {
    Image out(width, height);
    double sx = static_cast<double>(source.width) / width;
    double sy = static_cast<double>(source.height) / height;
    // Two samples per source pixel along each axis: shrinking 4 to 1 takes 8, enlarging takes the
    // minimum of 2. The cap of 32 limits the work to 1024 samples per output pixel.
    int nx = std::clamp(static_cast<int>(std::ceil(sx)) * 2, 2, 32);
    int ny = std::clamp(static_cast<int>(std::ceil(sy)) * 2, 2, 32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ny; ++j) {
                // Samples sit in the middle of their grid cells. With sy = 4, ny = 8 and y = 1
                // they run from 4.25 to 7.75, so source rows 4 to 7 get two samples each.
                int py =
                    std::clamp(static_cast<int>((y + (j + 0.5) / ny) * sy), 0, source.height - 1);
                for (int i = 0; i < nx; ++i) {
                    int px = std::clamp(static_cast<int>((x + (i + 0.5) / nx) * sx), 0,
                                        source.width - 1);
                    const Rgba& c = source.at(px, py);
                    // An opaque red sample and a fully clear one give r / a = 255 and a mean alpha
                    // of 127.5, stored as 128: half-clear pure red, not dark red.
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            // Nothing visible was sampled, and dividing by `a` would fail, so the pixel stays as
            // the new Image holds it.
            if (a <= 0)
                continue;
            // The cast cuts off the fraction, so adding 0.5 first rounds to the nearest value.
            auto channel = [](double v) {
                return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
            };
            out.at(x, y) =
                Rgba{channel(r / a), channel(g / a), channel(b / a), channel(a / (nx * ny))};
        }
    }
    return out;
}

// Lays `picture` into the layer's box of `icon`.
void drawLayer(Image& icon, const Image& picture, const IconLayer& layer) {
    double boxX = layer.box[0] * icon.width, boxY = layer.box[1] * icon.height;
    double boxW = layer.box[2] * icon.width, boxH = layer.box[3] * icon.height;
    double fitW = boxW / picture.width, fitH = boxH / picture.height;
    // A 40 x 20 picture in a 64 x 64 box has ratios 1.6 and 3.2. Cover takes 3.2 and gives 128 x
    // 64; contain takes 1.6 and gives 64 x 32.
    double scale = layer.cover ? std::max(fitW, fitH) : std::min(fitW, fitH);
    // At least one pixel, because scaled() divides by both sizes and a very thin picture could
    // round to 0.
    int width = std::max(1, static_cast<int>(std::lround(picture.width * scale)));
    int height = std::max(1, static_cast<int>(std::lround(picture.height * scale)));
    Image part = scaled(picture, width, height);
    // Centres the part in the box. In cover this can be negative: 128 wide in a 64 wide box at 0
    // starts at -32.
    int left = static_cast<int>(std::lround(boxX + (boxW - width) / 2));
    int top = static_cast<int>(std::lround(boxY + (boxH - height) / 2));
    // Cover: what falls outside the box is cut off, so the box may be part of the icon.
    Image clipped(icon.width, icon.height);
    clipped.blendImage(part, left, top);
    // The box is widened to whole pixels and cut to the icon: from 6.4 to 38.4 it covers columns 6
    // to 38. A box wholly outside leaves an empty range, and nothing is drawn.
    int x0 = std::max(0, static_cast<int>(std::floor(boxX)));
    int y0 = std::max(0, static_cast<int>(std::floor(boxY)));
    int x1 = std::min(icon.width, static_cast<int>(std::ceil(boxX + boxW)));
    int y1 = std::min(icon.height, static_cast<int>(std::ceil(boxY + boxH)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            icon.blend(x, y, clipped.at(x, y), 1.0f);
}

// A file that cannot be opened gives an empty string, not an error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An .ico holding one PNG picture (every browser reads PNG inside an icon file).
std::string iconFile(const std::string& png, int width, int height) {
    // Icon files store numbers low byte first: 70000 (0x11170) becomes 70 11 01 00.
    auto u16 = [](unsigned v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; };
    auto u32 = [&](unsigned v) { return u16(v & 0xffff) + u16(v >> 16); };
    // The 6-byte header: reserved 0, type 1 for an icon, and one picture.
    std::string out = u16(0) + u16(1) + u16(1);
    // The size has a single byte here, and the format reads 0 as 256.
    out += char(width >= 256 ? 0 : width);
    out += char(height >= 256 ? 0 : height);
    // The braces make a string of two zero bytes, the palette size and a reserved byte.
    out += std::string{0, 0};
    // One plane, 32 bits per pixel, the PNG's length, and its offset 22: the header plus this
    // 16-byte entry. The PNG must therefore follow directly.
    out += u16(1) + u16(32) + u32(static_cast<unsigned>(png.size())) + u32(6 + 16);
    return out + png;
}

// Writes `bytes` to `target` through a temporary file, unless the file already holds them.
bool writeIfChanged(const fs::path& target, const std::string& bytes, bool& changed,
                    std::string& error) {
    std::error_code code;
    // A missing target counts as changed and is not read. `changed` is also true when the write
    // then fails, so callers must look at the return value first.
    changed = !fs::is_regular_file(target, code) || readBytes(target) != bytes;
    if (!changed)
        return true;
    fs::path temp = temporaryPathFor(target);
    {
        // The inner scope closes the stream, and so flushes it, before replaceFile takes the
        // temporary file.
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = temp.string() + ": cannot write";
            return false;
        }
    }
    return replaceFile(temp, target, error);
}

}  // namespace

std::vector<IconRecipe> loadIconManifest(const fs::path& manifest,
                                         std::vector<std::string>& errors) {
    std::vector<IconRecipe> recipes;
    // The designs read below are borrowed from this document, so `root` has to live until they
    // have been read.
    JsonRef root;
    json_t* list = loadManifestList(manifest, "icons", root, errors);
    if (!list)
        return recipes;
    json_t* designs = json_object_get(root.value, "designs");
    if (!json_is_object(designs)) {
        errors.push_back(manifest.string() +
                         ": expected an object \"designs\" of named layer lists");
        return recipes;
    }
    // A design stays listed even if all its layers were faulty, so icons naming it add no second
    // error and come out with fewer layers or none.
    std::map<std::string, std::vector<IconLayer>> named;
    const char* name;
    json_t* value;
    json_object_foreach(designs, name, value) {
        named[name] = readLayers(value, manifest.string() + ": design \"" + name + "\"", errors);
    }
    eachEntry(list, manifest.string() + ": entry", errors, [&](json_t*, EntryReader& reader) {
        IconRecipe recipe;
        auto file = reader.text("file");
        // An empty problem means the name is fine. Either ending will do; if both are refused, the
        // message for .png is reported.
        std::string problem =
            !file ? "has no \"file\""
            : fileNameProblem(*file, ".png").empty() || fileNameProblem(*file, ".ico").empty()
                ? ""
                : fileNameProblem(*file, ".png");
        if (!problem.empty())
            reader.error(problem);
        else
            recipe.file = *file;
        // A missing size is reported only if the entry has no fault so far.
        if (auto size = reader.size("size", kLargestIcon)) {
            recipe.width = size->first;
            recipe.height = size->second;
        } else if (!reader.failed()) {
            reader.error("has no \"size\"");
        }
        auto design = reader.text("design");
        // The check also keeps the lookup below from adding an empty design under an unknown name.
        if (!design || !named.count(*design))
            reader.error("\"design\" must name one of the manifest's designs");
        else
            recipe.layers = named[*design];
        reader.finish();
        if (!reader.failed())
            recipes.push_back(recipe);
    });
    return recipes;
}

void makeWebIcons(const std::vector<IconRecipe>& recipes, const fs::path& pictureRoot,
                  const fs::path& outDir, std::vector<std::string>& written,
                  std::vector<std::string>& errors) {
    std::error_code code;
    fs::create_directories(outDir, code);
    // Each picture is decoded once and reused by later layers and recipes. One that fails is not
    // kept, so it is tried and reported again for the next recipe that uses it.
    std::map<std::string, Image> pictures;
    for (const IconRecipe& recipe : recipes) {
        Image icon(recipe.width, recipe.height);
        bool complete = true;
        for (const IconLayer& layer : recipe.layers) {
            auto found = pictures.find(layer.picture);
            if (found == pictures.end()) {
                Image picture;
                if (!loadPicture(pictureRoot / layer.picture, picture)) {
                    errors.push_back(recipe.file + ": cannot read the picture " + layer.picture);
                    complete = false;
                    break;
                }
                found = pictures.emplace(layer.picture, std::move(picture)).first;
            }
            drawLayer(icon, found->second, layer);
        }
        // An icon lacking a picture is not written, and an earlier file of that name stays.
        if (!complete)
            continue;
        fs::path target = outDir / recipe.file;
        fs::create_directories(target.parent_path(), code);
        fs::path png = temporaryPathFor(target);
        std::string error;
        if (!savePng(icon, png, error)) {
            errors.push_back(recipe.file + ": " + error);
            continue;
        }
        std::string bytes = readBytes(png);
        // Removed before writeIfChanged asks for a temporary path for the same target.
        fs::remove(png, code);
        if (target.extension() == ".ico")
            bytes = iconFile(bytes, recipe.width, recipe.height);
        bool changed = false;
        if (!writeIfChanged(target, bytes, changed, error))
            errors.push_back(recipe.file + ": " + error);
        else if (changed)
            written.push_back(recipe.file);
    }
}

}  // namespace contentgen
