// MP3 encoding of the synthesised samples with LAME: mono, 44.1 kHz, constant 96 kbit/s, no
// ID3 or Xing tags (a tag frame would need a second pass over the file).
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "tools/content-gen/Sound.h"

namespace contentgen {

namespace {

// Encodes a whole sound in memory and then writes it to disk in one go. saveMp3 configures LAME,
// converts the float samples to 16 bits, encodes them, flushes the encoder and only then opens the
// output, so a failed encode leaves an existing file untouched. The deleters release the encoder
// and the file on each early return.
struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

bool saveMp3(const std::vector<float>& samples, const std::filesystem::path& path,
             std::string& error) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        error = "LAME could not start";
        return false;
    }
    // The settings take effect in lame_init_params, so all of them come before it.
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 96);
    lame_set_quality(lame.get(), 5);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) {
        error = "LAME rejected the encoder settings";
        return false;
    }

    std::vector<short> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        // Clamped before the cast because louder samples would not fit a short: 1.5 becomes 32767,
        // and 0.5 becomes 16384.
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    // LAME's documented worst case: 1.25 x samples + 7200 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int written =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           mp3.data(), static_cast<int>(mp3.size()));
    if (written < 0) {
        error = "LAME failed to encode (" + std::to_string(written) + ")";
        return false;
    }
    // LAME holds back samples until it can fill a frame; without the flush the end of the sound
    // would be missing. The output is appended after the bytes already written.
    int flushed =
        lame_encode_flush(lame.get(), mp3.data() + written, static_cast<int>(mp3.size()) - written);
    if (flushed < 0) {
        error = "LAME failed to finish the stream (" + std::to_string(flushed) + ")";
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    std::size_t total = static_cast<std::size_t>(written + flushed);
    if (!file || std::fwrite(mp3.data(), 1, total, file.get()) != total) {
        error = "cannot write " + path.string();
        return false;
    }
    // Closed by hand because buffered data may fail to reach the disk only now, and the deleter
    // ignores that result. release() prevents a second close.
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace contentgen
