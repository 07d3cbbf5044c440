// MP3 encoding of the synthesised samples with LAME: mono, 44.1 kHz, constant 96 kbit/s, no
// ID3 or Xing tags (a tag frame would need a second pass over the file). Each file is decoded
// again with LAME's decoder, to keep its peaks where the synthesis put them.
#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "tools/content-gen/Sound.h"

namespace contentgen {

namespace {

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
struct HipDeleter {
    void operator()(hip_global_flags* flags) const { hip_decode_exit(flags); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole sound as MP3 bytes, or empty after setting `error`.
std::vector<unsigned char> encode(const std::vector<float>& samples, std::string& error) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        error = "LAME could not start";
        return {};
    }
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
        return {};
    }

    std::vector<short> pcm(samples.size());
    std::transform(samples.begin(), samples.end(), pcm.begin(), [](float s) {
        return static_cast<short>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    });
    // LAME's documented worst case: 1.25 x samples + 7200 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int written =
        lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()),
                           mp3.data(), static_cast<int>(mp3.size()));
    if (written < 0) {
        error = "LAME failed to encode (" + std::to_string(written) + ")";
        return {};
    }
    int flushed =
        lame_encode_flush(lame.get(), mp3.data() + written, static_cast<int>(mp3.size()) - written);
    if (flushed < 0) {
        error = "LAME failed to finish the stream (" + std::to_string(flushed) + ")";
        return {};
    }
    mp3.resize(static_cast<std::size_t>(written + flushed));
    return mp3;
}

// LAME's decoder fills shared tables on its first use: one decode at a time across the workers.
std::mutex decoderMutex;

// The highest magnitude of the decoded stream, 0..1 (LAME's own decoder).
double decodedPeak(std::vector<unsigned char>& mp3) {
    std::lock_guard lock(decoderMutex);
    std::unique_ptr<hip_global_flags, HipDeleter> hip(hip_decode_init());
    if (!hip)
        return 0;
    // Each call decodes every whole frame it has bytes for: a few from 1024 bytes at 96 kbit/s,
    // each at most 1152 samples.
    constexpr std::size_t kStep = 1024;
    std::vector<short> left(16 * 1152), right(16 * 1152);
    double peak = 0;
    for (std::size_t at = 0; at < mp3.size(); at += kStep) {
        std::size_t length = std::min(kStep, mp3.size() - at);
        int count = hip_decode(hip.get(), mp3.data() + at, length, left.data(), right.data());
        for (int i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(left[static_cast<std::size_t>(i)] / 32768.0));
    }
    return peak;
}

}  // namespace

bool saveMp3(const std::vector<float>& samples, const std::filesystem::path& path,
             std::string& error) {
    std::vector<unsigned char> mp3 = encode(samples, error);
    if (mp3.empty())
        return false;
    // The encoder's filtering can raise a peak (by a decibel or so for hissing noise); such a
    // sound is encoded again, that much quieter.
    float gain = 1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        double peak = decodedPeak(mp3);
        if (peak <= kDecodedPeakLimit)
            break;
        gain *= static_cast<float>(kDecodedPeakLimit / peak);
        std::vector<float> quieter(samples);
        for (float& s : quieter)
            s *= gain;
        mp3 = encode(quieter, error);
        if (mp3.empty())
            return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file || std::fwrite(mp3.data(), 1, mp3.size(), file.get()) != mp3.size()) {
        error = "cannot write " + path.string();
        return false;
    }
    if (std::fclose(file.release()) != 0) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace contentgen
