// The run: plan every output, compare with the build index, make what changed on a few worker
// threads, remove what is no longer wanted, record the new index.
#include "tools/content-gen/ContentGen.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "tools/content-gen/BuildIndex.h"
#include "tools/content-gen/FileOps.h"
#include "tools/content-gen/Hash.h"
#include "tools/content-gen/Manifest.h"
#include "tools/content-gen/Picture.h"
#include "tools/content-gen/Sound.h"

namespace fs = std::filesystem;

namespace contentgen {

namespace {

// Part of every generated output's hash: raise it when drawing or synthesis changes, so that
// existing placeholders are remade.
constexpr const char* kGeneratorVersion = "1";
// The same for sounds alone (2: matched in loudness, with headroom).
constexpr const char* kSoundVersion = "3";

// Size and time stand in for the file's bytes when copyRecipe decides whether it must be copied
// again.
struct SourceFile {
    fs::path path;
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // file time, in the clock's own ticks
};

// One planned file of the output folder. planOutputs sets exactly one of picture, sound and
// copyFrom; makeOutput relies on this, because it tests the first two and otherwise dereferences
// copyFrom unchecked.
struct Output {
    std::string file;    // relative to both folders
    std::string recipe;  // hash recorded in the index
    std::optional<PictureRecipe> picture;
    std::optional<SoundRecipe> sound;
    std::optional<SourceFile> copyFrom;
};

// The match is case-sensitive, and the name must be longer than the extension: "a.png" has the
// extension ".png", a bare ".png" does not.
bool hasExtension(const std::string& file, const char* extension) {
    std::string ext = extension;
    return file.size() > ext.size() && file.compare(file.size() - ext.size(), ext.size(), ext) == 0;
}

// Every file of the content folder by relative path, less the manifests, notes, hidden files
// and the output folder itself if it lies inside.
std::map<std::string, SourceFile> listSources(const fs::path& contentDir, const fs::path& outDir,
                                              std::vector<std::string>& errors) {
    std::map<std::string, SourceFile> sources;
    std::error_code code;
    // Both sides of the later comparison are made canonical, so the output folder is recognised
    // even when it was given by another spelling, such as a relative path.
    fs::path outCanonical = fs::weakly_canonical(outDir, code);
    fs::recursive_directory_iterator it(contentDir, code), end;
    if (code) {
        errors.push_back(contentDir.string() + ": cannot read the folder: " + code.message());
        return sources;
    }
    for (; it != end; it.increment(code)) {
        if (code) {
            errors.push_back(contentDir.string() + ": " + code.message());
            break;
        }
        const fs::path& path = it->path();
        std::string name = path.filename().string();
        if (it->is_directory(code)) {
            // Skipping the entry alone would still descend into the folder. Without this call,
            // earlier outputs inside the content folder would come back as sources.
            if (name.starts_with(".") || fs::weakly_canonical(path, code) == outCanonical)
                it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file(code) || name.starts_with("."))
            continue;
        // Forward slashes on every platform, so that this key can equal a manifest's file name and
        // an index key: "content/ui/a.png" below "content" becomes "ui/a.png".
        std::string rel = path.lexically_relative(contentDir).generic_string();
        if (isManifestName(rel, kPictureStem) || isManifestName(rel, kSoundStem) ||
            rel == kWebIconManifest || hasExtension(rel, ".md"))
            continue;
        SourceFile source{path, it->file_size(code),
                          it->last_write_time(code).time_since_epoch().count()};
        sources.emplace(rel, source);
    }
    return sources;
}

// A size of 1200 and a time of 55 give "copy-1200-55", so a new time alone causes a fresh copy.
// The prefix can't occur in a hex hash, so a real file replacing a placeholder always changes the
// recipe.
std::string copyRecipe(const SourceFile& source) {
    return "copy-" + std::to_string(source.size) + "-" + std::to_string(source.modified);
}

// The font's path is part of the hash, so finding another font, or none, remakes every drawn
// picture. Sounds pass an empty path and are not affected.
std::string generatedRecipe(const std::string& key, const std::string& fontPath) {
    return hexHash(hashText(key + "|font:" + fontPath + "|v" + kGeneratorVersion));
}

// Real files are checked by signature, so that a misnamed file is caught here rather than as a
// blank sprite or a silent effect at run time.
bool realFileProblem(const std::string& rel, const SourceFile& source,
                     std::vector<std::string>& errors) {
    // Only these two kinds are checked; a file with any other extension passes.
    bool png = hasExtension(rel, ".png"), mp3 = hasExtension(rel, ".mp3");
    if ((png && !looksLikePng(source.path)) || (mp3 && !looksLikeMp3(source.path))) {
        errors.push_back(source.path.string() + ": not " + (png ? "a PNG" : "an MP3") + " file");
        return true;
    }
    return false;
}

std::vector<Output> planOutputs(const Manifests& manifests,
                                std::map<std::string, SourceFile>& sources,
                                const std::string& fontPath, std::vector<std::string>& errors) {
    // Uses up `sources`: each file that a manifest entry names is taken out, so the last loop sees
    // only files no manifest mentions.
    std::vector<Output> outputs;
    // A real file of the manifest's name wins over the placeholder, unless it is broken.
    auto takeReal = [&](Output& output) {
        auto found = sources.find(output.file);
        if (found == sources.end())
            return false;
        // Copied before the erase, which would leave a reference dangling. The entry goes even
        // when the file proves broken; otherwise the last loop would plan a copy to the same path
        // as the placeholder.
        SourceFile source = found->second;
        sources.erase(found);
        if (realFileProblem(output.file, source, errors)) {
            // Extends the message realFileProblem has just added, so nothing may be pushed to
            // `errors` in between.
            errors.back() += " (the placeholder is used)";
            return false;
        }
        output.copyFrom = source;
        output.recipe = copyRecipe(source);
        return true;
    };
    for (const PictureRecipe& picture : manifests.pictures) {
        Output output{picture.file, {}, {}, {}, {}};
        if (!takeReal(output)) {
            output.picture = picture;
            output.recipe = generatedRecipe(picture.key(), fontPath);
        }
        outputs.push_back(std::move(output));
    }
    for (const SoundRecipe& sound : manifests.sounds) {
        Output output{sound.file, {}, {}, {}, {}};
        if (!takeReal(output)) {
            output.sound = sound;
            output.recipe = generatedRecipe(sound.key() + "|sound-v" + kSoundVersion, "");
        }
        outputs.push_back(std::move(output));
    }
    for (const auto& [rel, source] : sources) {
        // The answer is not used here: with no placeholder to fall back on, a misnamed file is
        // reported and still copied.
        realFileProblem(rel, source, errors);
        outputs.push_back(Output{rel, copyRecipe(source), {}, {}, source});
    }
    return outputs;
}

bool upToDate(const Output& output, const BuildIndex& index, const fs::path& outDir) {
    auto found = index.find(output.file);
    if (found == index.end() || found->second.recipe != output.recipe)
        return false;
    std::error_code code;
    // Comparing the size also catches an output that was deleted or cut short since the last run,
    // although its recipe still matches.
    return fs::file_size(outDir / output.file, code) == found->second.size && !code;
}

// Makes one output through a temporary file. Returns the bytes written, or nullopt after
// setting `error`.
std::optional<std::uintmax_t> makeOutput(const Output& output, const fs::path& outDir,
                                         LabelFont* font, std::string& error) {
    fs::path target = outDir / output.file;
    fs::path temp = temporaryPathFor(target);
    std::error_code code;
    fs::create_directories(target.parent_path(), code);
    if (code) {
        error = target.parent_path().string() + ": " + code.message();
        return std::nullopt;
    }
    bool ok = false;
    if (output.picture) {
        // The font is not null here, because generateContent opens it as soon as one pending
        // output has a picture.
        ok = savePng(renderPicture(*output.picture, *font), temp, error);
    } else if (output.sound) {
        ok = saveMp3(synthesizeSound(*output.sound), temp, error);
    } else {
        ok = fs::copy_file(output.copyFrom->path, temp, fs::copy_options::overwrite_existing, code);
        if (!ok)
            error = "cannot copy " + output.copyFrom->path.string() + ": " + code.message();
    }
    if (!ok) {
        // This call overwrites `code`, so the copy's message has to be built before it.
        fs::remove(temp, code);
        error = target.string() + ": " + error;
        return std::nullopt;
    }
    // Measured before the rename, after which the temporary name no longer exists.
    std::uintmax_t size = fs::file_size(temp, code);
    if (code || !replaceFile(temp, target, error)) {
        // An empty message means that file_size failed, since replaceFile sets its own.
        if (error.empty())
            error = temp.string() + ": " + code.message();
        return std::nullopt;
    }
    return size;
}

// Calls `work` once for each index below `count`, in no fixed order, and returns when all are
// done. The atomic counter hands out the indexes, so a slow item holds up only its own thread.
void runParallel(std::size_t count, int jobs, const std::function<void(std::size_t)>& work) {
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++)
            work(i);
    };
    // The calling thread counts as one: 3 items with 4 jobs give 3 threads, 2 of them in the pool.
    // With no items the limit is still 1, and the caller finds nothing to do.
    int threads = std::clamp(jobs, 1, static_cast<int>(std::max<std::size_t>(1, count)));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread& thread : pool)
        thread.join();
}

std::string findFont(const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        std::error_code code;
        if (fs::is_regular_file(candidate, code))
            return candidate;
    }
    return {};
}

}  // namespace

// Only an unusable content or output folder ends the run early. Later errors are collected while
// the other outputs are still made.
Report generateContent(const Options& options) {
    Report report;
    std::error_code code;
    if (!fs::is_directory(options.contentDir, code)) {
        report.errors.push_back(options.contentDir.string() + ": no such content folder");
        return report;
    }
    fs::create_directories(options.outDir, code);
    if (!fs::is_directory(options.outDir, code)) {
        report.errors.push_back(options.outDir.string() + ": cannot create the output folder");
        return report;
    }

    std::vector<std::string> fontPaths =
        options.fontPaths.empty() ? defaultFontPaths() : options.fontPaths;
    std::string fontPath = findFont(fontPaths);
    report.labels = !fontPath.empty();

    Manifests manifests = loadManifests(options.contentDir, report.errors);
    auto sources = listSources(options.contentDir, options.outDir, report.errors);
    std::vector<Output> outputs = planOutputs(manifests, sources, fontPath, report.errors);

    BuildIndex previous = readIndex(options.outDir);
    BuildIndex next;
    // Points into `outputs`, which must not grow or be reordered until the workers have finished.
    std::vector<const Output*> pending;
    bool needFont = false;
    for (const Output& output : outputs) {
        if (upToDate(output, previous, options.outDir)) {
            next[output.file] = previous[output.file];
            ++report.unchanged;
        } else {
            pending.push_back(&output);
            needFont = needFont || output.picture.has_value();
        }
    }

    // The font is opened only when some picture has to be drawn: a run with nothing to do
    // stays quick.
    std::unique_ptr<LabelFont> font;
    if (needFont)
        font = std::make_unique<LabelFont>(std::vector<std::string>{fontPath});

    std::mutex resultsMutex;
    // hardware_concurrency may answer 0 when the count is unknown; runParallel raises that to 1.
    // Sixteen cores give 4 jobs, two give 2.
    int jobs = options.jobs > 0
                   ? options.jobs
                   : static_cast<int>(std::min(4u, std::thread::hardware_concurrency()));
    runParallel(pending.size(), jobs, [&](std::size_t i) {
        const Output& output = *pending[i];
        std::string error;
        auto size = makeOutput(output, options.outDir, font.get(), error);
        // Taken only after the output is made, so the slow work runs in parallel and the lock
        // guards just `next` and `report`.
        std::lock_guard lock(resultsMutex);
        if (size) {
            next[output.file] = IndexEntry{output.recipe, *size};
            report.written.push_back(output.file);
        } else {
            // A failed output gets no entry in `next`, so the following run tries it again.
            report.errors.push_back(error);
        }
    });
    // Threads finish in any order; sorting makes the list the same from run to run.
    std::sort(report.written.begin(), report.written.end());

    // Built from the plan, not from `next`, so an output that failed this time keeps the file of
    // an earlier run.
    std::set<std::string> wanted;
    for (const Output& output : outputs)
        wanted.insert(output.file);
    for (const auto& [file, entry] : previous) {
        // fs::remove answers false for a file that is already gone, so the count covers real
        // deletions only.
        if (!wanted.count(file) && fs::remove(options.outDir / file, code))
            ++report.removed;
    }

    // A run that changed nothing writes nothing, not even the index.
    std::string error;
    if (next != previous && !writeIndex(options.outDir, next, error))
        report.errors.push_back(error);
    return report;
}

}  // namespace contentgen
