// The music: short looping tunes of a melody, a bass and a ticking beat,
// synthesised note by note.
#include "tools/media/game_media.h"

#include <cmath>

namespace {

constexpr double PI = 3.14159265358979323846;

struct Tune {
    std::string name;
    double bpm;
    int loops;
    std::vector<int> melody;  // one MIDI note an eighth, 0 = rest
    std::vector<int> bass;    // one note a quarter
    bool squareLead;
};

double frequency(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A note's loudness over its life: quick attack, then an exponential fall.
double envelope(double t, double length) {
    double attack = std::min(1.0, t / 0.01);
    double release = t > length - 0.02 ? std::max(0.0, (length - t) / 0.02) : 1.0;
    return attack * release * std::exp(-3.0 * t / length);
}

void addVoice(std::vector<double>& mixBuffer, size_t start, double seconds, double hz, double gain, bool square) {
    size_t count = static_cast<size_t>(seconds * SOUND_RATE);
    for (size_t i = 0; i < count && start + i < mixBuffer.size(); ++i) {
        double t = double(i) / SOUND_RATE;
        double phase = std::fmod(t * hz, 1.0);
        double wave = square ? (phase < 0.5 ? 0.6 : -0.6) : std::sin(2 * PI * phase) + 0.3 * std::sin(4 * PI * phase);
        mixBuffer[start + i] += gain * envelope(t, seconds) * wave;
    }
}

std::vector<int16_t> render(const Tune& tune, uint32_t seed) {
    const double eighth = 30.0 / tune.bpm;
    const size_t eighthSamples = static_cast<size_t>(eighth * SOUND_RATE);
    const size_t loopEighths = tune.melody.size();
    std::vector<double> out(eighthSamples * loopEighths * tune.loops, 0.0);
    Rng rng(seed);
    for (int loop = 0; loop < tune.loops; ++loop)
        for (size_t e = 0; e < loopEighths; ++e) {
            size_t at = (loop * loopEighths + e) * eighthSamples;
            if (tune.melody[e]) addVoice(out, at, eighth * 0.95, frequency(tune.melody[e]), 0.28, tune.squareLead);
            if (e % 2 == 0 && !tune.bass.empty()) {
                int note = tune.bass[(e / 2) % tune.bass.size()];
                if (note) addVoice(out, at, eighth * 1.9, frequency(note - 12), 0.35, false);
            }
            // The beat: a short burst of noise, louder on the downbeats.
            double level = e % 4 == 0 ? 0.25 : 0.08;
            for (size_t i = 0; i < eighthSamples / 8; ++i)
                out[at + i] += level * (rng.unit() * 2 - 1) * (1.0 - double(i) / (eighthSamples / 8));
        }
    std::vector<int16_t> samples(out.size());
    for (size_t i = 0; i < out.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::max(-1.0, std::min(1.0, out[i] * 0.8)) * 32767));
    return samples;
}

}  // namespace

std::vector<Sound> makeSounds() {
    const std::vector<Tune> tunes = {
        // The title: a bright major tune.
        {"hgp.wav", 120, 2, {72, 76, 79, 76, 72, 76, 79, 84, 81, 79, 77, 76, 74, 0, 71, 0,
                             72, 76, 79, 76, 77, 81, 84, 81, 79, 77, 76, 74, 72, 0, 0, 0}, {48, 48, 53, 55, 48, 53, 55, 48}, true},
        // The end screen: slower, a little wistful.
        {"bbp.wav", 90, 2, {69, 72, 76, 72, 74, 77, 81, 77, 76, 72, 69, 72, 71, 0, 0, 0}, {45, 50, 52, 45}, false},
        // The three stages, each faster than the one before.
        {"tunes/10.wav", 132, 3, {67, 71, 74, 71, 72, 76, 79, 76, 74, 72, 71, 69, 67, 0, 62, 0}, {43, 48, 50, 43}, true},
        {"tunes/20.wav", 146, 3, {64, 67, 71, 67, 69, 72, 76, 72, 71, 69, 67, 66, 64, 0, 59, 0}, {40, 45, 47, 40}, false},
        {"tunes/30.wav", 160, 3, {62, 65, 69, 72, 70, 69, 65, 62, 64, 67, 70, 74, 72, 70, 69, 0}, {38, 46, 41, 45}, true},
    };
    std::vector<Sound> sounds;
    uint32_t seed = 77;
    for (const Tune& t : tunes) sounds.push_back({t.name, render(t, seed++)});
    return sounds;
}
