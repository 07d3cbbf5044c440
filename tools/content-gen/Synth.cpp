// The sound families: plain tone, click, chirps, chord, jingle, music loop, noise burst and a
// vowel-like formant buzz for voice lines.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/content-gen/Hash.h"
#include "tools/content-gen/Sound.h"

namespace contentgen {

namespace {

// Turns a sound recipe into mono float samples. synthesizeSound sets up one random source from the
// file name, varies the length and pitch that the recipe leaves open, runs the generator of the
// family and scales the result to a common peak. The generators allocate the whole buffer first;
// chords, jingles and music then sum overlapping notes into it, while the others compute it sample
// by sample. The random source is passed along and drawn from in a fixed order, so adding or
// moving a draw changes the later choices for the same file name.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kRate = kSampleRate;

using Samples = std::vector<float>;

// Returns at least one sample, even for a zero length; 0.35 seconds gives 15435.
std::size_t sampleCount(double seconds) {
    return static_cast<std::size_t>(std::max(1.0, std::round(seconds * kRate)));
}

// Rises over `attack`, falls over `release`, both in seconds, at the ends of `length` seconds.
double edges(double t, double length, double attack, double release) {
    // A ramp of zero length is skipped, which also avoids dividing by zero. The two ramps
    // multiply, so a sound shorter than attack plus release never reaches full level.
    double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    double fall = release > 0 ? std::clamp((length - t) / release, 0.0, 1.0) : 1.0;
    return rise * fall;
}

// A plucked note with a few harmonics, added into `out` from `start` seconds on.
void addPluck(Samples& out, double start, double length, double freq, double gain) {
    // A rest is stored as frequency 0 and adds nothing, so callers can pass it on without a check.
    if (freq <= 0)
        return;
    std::size_t first = static_cast<std::size_t>(start * kRate);
    std::size_t count = sampleCount(length);
    // The second condition cuts off a note that would ring past the end of the buffer.
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = i / kRate;
        // The decay follows the note's length but has a time constant of at least 0.05 s: a 0.25 s
        // note falls to about 37% after 0.15 s. The exponential never gets to zero, so the release
        // in edges() closes the note without a click.
        double env = edges(t, length, 0.008, 0.02) * std::exp(-t / std::max(0.05, length * 0.6));
        double phase = kTwoPi * freq * t;
        double wave = std::sin(phase) + 0.4 * std::sin(2 * phase) + 0.15 * std::sin(3 * phase);
        out[first + i] += static_cast<float>(gain * env * wave);
    }
}

// A soft sustained note (pads under the music).
void addPad(Samples& out, double start, double length, double freq, double gain) {
    std::size_t first = static_cast<std::size_t>(start * kRate);
    std::size_t count = sampleCount(length);
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        double t = i / kRate;
        double env = edges(t, length, 0.15, 0.2);
        out[first + i] += static_cast<float>(gain * env * std::sin(kTwoPi * freq * t));
    }
}

Samples tone(double seconds, double freq) {
    Samples out(sampleCount(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / kRate;
        double env = edges(t, seconds, 0.005, 0.04) * std::exp(-t * 2.0);
        double phase = kTwoPi * freq * t;
        out[i] = static_cast<float>(env * (std::sin(phase) + 0.25 * std::sin(2 * phase)));
    }
    return out;
}

Samples click(double seconds, double freq, NameRandom& random) {
    Samples out(sampleCount(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / kRate;
        double body = std::sin(kTwoPi * freq * t) * std::exp(-t * 55.0);
        // The noise fades much faster than the tone: after 10 ms it is down to about 8% of its
        // start, the body only to about 58%, so it is heard just as the initial tick.
        double tick = (random.unit() * 2 - 1) * std::exp(-t * 250.0) * 0.5;
        out[i] = static_cast<float>(edges(t, seconds, 0.001, 0.01) * (body + tick));
    }
    return out;
}

Samples chirp(double seconds, double freq, bool up) {
    Samples out(sampleCount(seconds));
    constexpr double kRatio = 2.5;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / kRate;
        // The exponent runs from 0 to 1 going up and from 1 to 0 going down, so both directions
        // cover the same range: 500 Hz sweeps between 500 and 1250 Hz.
        double progress = up ? t / seconds : 1.0 - t / seconds;
        double f = freq * std::pow(kRatio, progress);
        // With a moving frequency the phase has to be summed sample by sample; computing it as
        // frequency times time would bend the sweep away from f.
        phase += kTwoPi * f / kRate;
        double env = edges(t, seconds, 0.01, 0.06);
        out[i] = static_cast<float>(env * (std::sin(phase) + 0.3 * std::sin(2 * phase)));
    }
    return out;
}

// The root, third and fifth above `root`, with an octave on top for some names.
std::vector<double> triad(double root, NameRandom& random) {
    // Four and seven semitones make a major chord: 392 Hz gives about 392, 494 and 587 Hz.
    std::vector<double> notes{root, root * std::pow(2.0, 4 / 12.0), root * std::pow(2.0, 7 / 12.0)};
    if (random.below(2))
        notes.push_back(root * 2);
    return notes;
}

Samples chord(double seconds, const std::vector<double>& notes) {
    Samples out(sampleCount(seconds));
    double stagger = 0.03;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        // The notes enter 30 ms apart like a strum, and each is shortened by its delay so that
        // they end together. The gain of one over the number of notes keeps the level similar for
        // three or four of them.
        double start = i * stagger;
        addPluck(out, start, seconds - start, notes[i], 1.0 / notes.size());
    }
    return out;
}

// Major pentatonic steps in semitones, two octaves.
constexpr int kPentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};

double semitonesAbove(double root, int semitones) {
    return root * std::pow(2.0, semitones / 12.0);
}

std::vector<double> risingMelody(double root, NameRandom& random) {
    std::vector<double> notes;
    int degree = random.below(3);
    int count = 4 + random.below(3);
    for (int i = 0; i < count; ++i) {
        notes.push_back(semitonesAbove(root, kPentatonic[degree]));
        // Climbs one or two scale steps at a time and stops at index 9, the last entry of
        // kPentatonic. Starting at 2 with six notes, the largest steps would lead to 12, so the
        // top note repeats instead.
        degree = std::min(9, degree + 1 + random.below(2));
    }
    return notes;
}

Samples jingle(double seconds, const std::vector<double>& notes) {
    Samples out(sampleCount(seconds));
    // The last note rings twice as long, with its chord, so the jingle sounds finished.
    double step = seconds / (notes.size() + 1);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        bool last = i + 1 == notes.size();
        // With three notes in 1.6 s a step is 0.4 s: the first two last 0.48 s and overlap the
        // next one slightly, and the last starts at 0.8 s and fills the remaining 0.8 s.
        double length = last ? seconds - i * step : step * 1.2;
        addPluck(out, i * step, length, notes[i], 0.6);
        if (last && notes[i] > 0) {
            // Five and eight semitones below the last note complete a major chord with that note
            // on top as its root: 523 Hz gets about 392 and 329 Hz under it.
            addPluck(out, i * step, length, notes[i] * std::pow(2.0, -5 / 12.0), 0.3);
            addPluck(out, i * step, length, notes[i] * std::pow(2.0, -8 / 12.0), 0.3);
        }
    }
    return out;
}

// A loop: I-V-vi-IV, one chord a bar of eight eighth notes at 120 beats a minute, with a bass,
// a quiet pad and a melody (the manifest's notes in turn, or one picked from the name).
Samples music(double seconds, double root, const std::vector<double>& notes, NameRandom& random) {
    Samples out(sampleCount(seconds));
    constexpr double kEighth = 0.25;
    constexpr int kChordRoots[] = {0, 7, 9, 5};
    constexpr bool kMinor[] = {false, false, true, false};
    // Rounds down, so a leftover shorter than an eighth gets no new notes. The default 12 s gives
    // 48 eighths, or six bars, which is one and a half rounds of the four chords.
    int eighths = static_cast<int>(seconds / kEighth);
    int degree = 2 + random.below(3);
    for (int e = 0; e < eighths; ++e) {
        int bar = (e / 8) % 4;
        double start = e * kEighth;
        // Chords sit an octave below the melody's root and the bass another octave lower: for 262
        // Hz the first chord is on 131 Hz and its bass on 65.5 Hz.
        double chordRoot = semitonesAbove(root / 2, kChordRoots[bar]);
        if (e % 8 == 0) {
            // The last pad is shortened to the time left, so its release still fades out instead
            // of being cut at the end of the buffer.
            double length = std::min(8 * kEighth, seconds - start);
            addPad(out, start, length, chordRoot, 0.08);
            addPad(out, start, length, semitonesAbove(chordRoot, kMinor[bar] ? 3 : 4), 0.06);
            addPad(out, start, length, semitonesAbove(chordRoot, 7), 0.06);
        }
        if (e % 2 == 0)
            addPluck(out, start, kEighth * 2, chordRoot / 2, 0.35);
        double melody;
        if (!notes.empty()) {
            // Given notes advance by one each eighth and start over when they run out; a 0 among
            // them is a rest.
            melody = notes[e % notes.size()];
        } else {
            // A random walk on the scale that rests now and then, so it breathes.
            degree = std::clamp(degree + random.below(5) - 2, 0, 9);
            // The 0 makes addPluck skip this eighth. The walk has already moved on, so the melody
            // can resume on another degree after a rest.
            melody = random.below(6) == 0 ? 0 : semitonesAbove(root, kPentatonic[degree]);
        }
        addPluck(out, start, kEighth * 1.5, melody, 0.3);
    }
    return out;
}

// Rounds off the rare peaks of a hiss above `ratio` times its RMS: nobody hears them, but they
// would hold the whole sound down under the peak limit.
void roundOffPeaks(Samples& samples, double ratio) {
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    const double knee = ratio * std::sqrt(sum / std::max<std::size_t>(1, samples.size()));
    if (knee <= 0)
        return;
    for (float& s : samples)
        s = static_cast<float>(knee * std::tanh(s / knee));
}

Samples noise(double seconds, double cutoff, NameRandom& random) {
    Samples out(sampleCount(seconds));
    double rate = random.between(6.0, 12.0);  // strokes a second
    double alpha = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
    double low = 0, lower = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i / kRate;
        double white = random.unit() * 2 - 1;
        low += alpha * (white - low);
        lower += alpha * (low - lower);
        double strokes = 0.55 + 0.45 * std::sin(kTwoPi * rate * t);
        out[i] = static_cast<float>(edges(t, seconds, 0.02, 0.08) * strokes * lower);
    }
    roundOffPeaks(out, 2.5);
    return out;
}

struct Vowel {
    double f1, f2, f3;  // formants, Hz
};

constexpr Vowel kVowels[] = {
    {800, 1200, 2500},  // a
    {400, 2300, 2900},  // e
    {300, 2700, 3300},  // i
    {500, 900, 2400},   // o
    {350, 800, 2300},   // u
};

// Two-pole resonator with coefficients that may change every sample.
struct Resonator {
    double y1 = 0, y2 = 0;
    // Call once per sample and in order, since the two previous outputs are the filter's memory. A
    // positive bandwidth keeps r below 1, so the ringing dies out; a wider one makes it die out
    // faster.
    double step(double x, double freq, double bandwidth) {
        double r = std::exp(-std::numbers::pi * bandwidth / kRate);
        double y = (1 - r) * x + 2 * r * std::cos(kTwoPi * freq / kRate) * y1 - r * r * y2;
        // The old y1 has to move to y2 before it is overwritten.
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Syllables of a buzzing source through three formant resonators that glide from one vowel to
// the next; pitch rises and falls per syllable and drifts down over the line, like speech.
Samples voice(double seconds, double pitch, NameRandom& random) {
    Samples out(sampleCount(seconds));
    // About two and a half syllables a second, give or take one: 1.2 s gives two to four. The
    // lower bound of one protects the division for slot.
    int syllables = std::max(1, static_cast<int>(std::round(seconds * 2.5)) + random.below(3) - 1);
    double slot = seconds / syllables;
    bool asking = random.below(3) == 0;
    // The filters and the phase live outside the syllable loop, so each syllable carries on from
    // the state the previous one left.
    Resonator r1, r2, r3;
    double phase = 0;
    for (int s = 0; s < syllables; ++s) {
        const Vowel& from = kVowels[random.below(5)];
        const Vowel& to = kVowels[random.below(5)];
        // Using only 65 to 85% of the slot leaves a short silence before the next syllable.
        double length = slot * random.between(0.65, 0.85);
        double lift = random.between(-0.08, 0.15);
        std::size_t first = static_cast<std::size_t>(s * slot * kRate);
        std::size_t count = sampleCount(length);
        for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
            double t = i / kRate;
            double u = t / length;
            // Position within the whole line, from 0 to about 1, unlike u, which restarts with
            // each syllable. A question ends up to 25% higher in pitch, any other line about 12%
            // lower.
            double line = (first + i) / kRate / seconds;
            double contour = 1 + lift * std::sin(std::numbers::pi * u) +
                             (asking ? 0.25 * line * line : -0.12 * line);
            phase += pitch * contour / kRate;
            // Keeps the phase between 0 and 1, so that the sawtooth below stays between -1 and 1.
            phase -= std::floor(phase);
            double source = 2 * phase - 1;  // sawtooth: rich in harmonics, like a vocal buzz
            double f1 = from.f1 + (to.f1 - from.f1) * u;
            double f2 = from.f2 + (to.f2 - from.f2) * u;
            double f3 = from.f3 + (to.f3 - from.f3) * u;
            double shaped = r1.step(source, f1, 90) + 0.6 * r2.step(source, f2, 110) +
                            0.3 * r3.step(source, f3, 150);
            out[first + i] += static_cast<float>(edges(t, length, 0.03, 0.06) * shaped);
        }
    }
    return out;
}

// The RMS of the loudest stretch of kLoudnessWindow seconds (of the whole sound if shorter): how
// loud a sound is while it sounds, whatever its length and its pauses.
double loudness(const Samples& samples) {
    const std::size_t window = std::min(samples.size(), sampleCount(kLoudnessWindow));
    double sum = 0, loudest = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        sum += double(samples[i]) * samples[i];
        if (i >= window)
            sum -= double(samples[i - window]) * samples[i - window];
        if (i + 1 >= window)
            loudest = std::max(loudest, sum);
    }
    return window ? std::sqrt(std::max(0.0, loudest) / window) : 0;
}

// Brings the sound to kLoudnessTarget, or lower where its peak would pass kPeakLimit, but never
// under a peak of kQuietestPeak.
void matchLoudness(Samples& samples) {
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    const double level = loudness(samples);
    if (peak <= 0 || level <= 0)
        return;
    const double toTarget = std::max(kLoudnessTarget / level, kQuietestPeak / peak);
    const auto gain = static_cast<float>(std::min(toTarget, kPeakLimit / peak));
    for (float& s : samples)
        s *= gain;
}

}  // namespace

std::vector<float> synthesizeSound(const SoundRecipe& recipe) {
    NameRandom random(recipe.file);
    double seconds = recipe.seconds;
    double freq = recipe.frequency;
    bool isVoice = recipe.family == SoundFamily::Voice;
    // Music keeps its length so that bars loop evenly.
    if (!recipe.secondsGiven && recipe.family != SoundFamily::Music)
        seconds *= random.between(isVoice ? 0.8 : 0.92, isVoice ? 1.25 : 1.08);
    if (!recipe.frequencyGiven)
        freq *= random.between(isVoice ? 0.8 : 0.9, isVoice ? 1.35 : 1.12);

    Samples samples;
    switch (recipe.family) {
        case SoundFamily::Tone:
            samples = tone(seconds, freq);
            break;
        case SoundFamily::Click:
            samples = click(seconds, freq, random);
            break;
        case SoundFamily::ChirpUp:
        case SoundFamily::ChirpDown:
            samples = chirp(seconds, freq, recipe.family == SoundFamily::ChirpUp);
            break;
        case SoundFamily::Chord:
            samples = chord(seconds, recipe.notes.empty() ? triad(freq, random) : recipe.notes);
            break;
        case SoundFamily::Jingle:
            samples =
                jingle(seconds, recipe.notes.empty() ? risingMelody(freq, random) : recipe.notes);
            break;
        case SoundFamily::Music:
            samples = music(seconds, freq, recipe.notes, random);
            break;
        case SoundFamily::Noise:
            samples = noise(seconds, freq, random);
            break;
        case SoundFamily::Voice:
            samples = voice(seconds, freq, random);
            break;
    }
    matchLoudness(samples);
    return samples;
}

}  // namespace contentgen
