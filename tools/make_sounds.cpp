// make_sounds <out-dir>: synthesises every sound clip of the game into 16-bit mono 44100 Hz WAV
// files, <out-dir>/FX/<NAME>.wav for each effect type and <out-dir>/Music/MUSIC_LOOP.wav.
//
// Runs at build time before anything else is built, so it depends on nothing but the standard
// library and the header-only list of effects (game/services/fx_type.h), which names the clips. Output is
// deterministic: each sound draws its noise from a generator seeded by its own name, so adding or reordering
// sounds never changes the others.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "game/services/fx_type.h"

namespace fs = std::filesystem;

namespace {

constexpr int SAMPLE_RATE = 44100;
constexpr double TWO_PI = 2.0 * std::numbers::pi;

// xorshift64*: small, fast and the same on every platform.
class Noise {
  public:
    explicit Noise(std::string_view seedText) {
        state = 0x9E3779B97F4A7C15ull;
        for (char c : seedText) state = (state ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
        if (state == 0) state = 1;
    }
    // Uniform in [-1, 1).
    double Next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        uint64_t bits = state * 0x2545F4914F6CDD1Dull;
        return static_cast<double>(bits >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

  private:
    uint64_t state;
};

using Buffer = std::vector<double>;

int Frames(double seconds) {
    return static_cast<int>(std::lround(seconds * SAMPLE_RATE));
}

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Attack-then-exponential-decay envelope; decay is the time to fall to 1/e.
double Env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a tone whose frequency glides linearly from f0 to f1 over its duration. Harmonics give
// it some body: weights of the 1st, 2nd and 3rd partials.
void AddTone(Buffer& b, double start, double dur, double f0, double f1, double amp, double attack,
             double decay, double h2 = 0.0, double h3 = 0.0) {
    int first = Frames(start);
    int count = Frames(dur);
    double phase = 0;
    for (int i = 0; i < count && first + i < static_cast<int>(b.size()); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double f = f0 + (f1 - f0) * (t / dur);
        phase += TWO_PI * f / SAMPLE_RATE;
        double s = std::sin(phase) + h2 * std::sin(2 * phase) + h3 * std::sin(3 * phase);
        // A short fade at the very end keeps a tone cut by its duration from clicking.
        double tail = std::min(1.0, (dur - t) / 0.004);
        b[first + i] += amp * s * Env(t, attack, decay) * tail;
    }
}

// Adds a noise burst through a one-pole low-pass whose cutoff glides from c0 to c1 Hz, minus a
// low-pass at hp Hz (a crude band-pass when hp > 0).
void AddNoise(Buffer& b, Noise& rng, double start, double dur, double c0, double c1, double hp, double amp,
              double attack, double decay) {
    int first = Frames(start);
    int count = Frames(dur);
    double lp = 0, lpLow = 0;
    for (int i = 0; i < count && first + i < static_cast<int>(b.size()); ++i) {
        double t = static_cast<double>(i) / SAMPLE_RATE;
        double cutoff = c0 + (c1 - c0) * (t / dur);
        double a = 1.0 - std::exp(-TWO_PI * cutoff / SAMPLE_RATE);
        lp += a * (rng.Next() - lp);
        double s = lp;
        if (hp > 0) {
            double ah = 1.0 - std::exp(-TWO_PI * hp / SAMPLE_RATE);
            lpLow += ah * (lp - lpLow);
            s = lp - lpLow;
        }
        double tail = std::min(1.0, (dur - t) / 0.004);
        b[first + i] += amp * s * Env(t, attack, decay) * tail;
    }
}

// A coin: two quick high tones, the second a fourth above the first.
void AddCoin(Buffer& b, double start, double base, double amp) {
    AddTone(b, start, 0.07, base, base, amp, 0.002, 0.05, 0.0, 0.15);
    AddTone(b, start + 0.06, 0.22, base * 4.0 / 3.0, base * 4.0 / 3.0, amp, 0.002, 0.08, 0.0, 0.15);
}

// Notes played one after another, each ringing on: an arpeggio.
void AddArpeggio(Buffer& b, double start, const std::vector<int>& notes, double step, double ring,
                 double amp) {
    for (size_t i = 0; i < notes.size(); ++i) {
        double f = NoteHz(notes[i]);
        AddTone(b, start + step * static_cast<double>(i), ring, f, f, amp, 0.004, ring / 3.0, 0.3, 0.1);
    }
}

// Peak-normalises to the given level. No DC removal: shifting a clip would make it start and
// end off zero, which clicks.
void Normalize(Buffer& b, double peak) {
    double max = 0;
    for (double s : b) max = std::max(max, std::abs(s));
    if (max <= 0) return;
    for (double& s : b) s *= peak / max;
}

struct Sound {
    double seconds;
    double peak;
    std::function<void(Buffer&, Noise&)> synth;
};

// How each effect is made. No default case: an effect added to the list without a recipe here
// stops the build (-Wswitch).
std::optional<Sound> RecipeOf(FxType type) {
    switch (type) {
        case FxType::NONE:
            return std::nullopt;
        case FxType::SAMPLE_1:
            return Sound{0.25, 0.6,
                         [](Buffer& b, Noise&) { AddTone(b, 0, 0.25, 660, 660, 1.0, 0.005, 0.08, 0.2); }};
        case FxType::DOUBLE_COINS:
            return Sound{0.5, 0.75, [](Buffer& b, Noise&) {
                             AddCoin(b, 0.0, 988, 1.0);
                             AddCoin(b, 0.16, 1175, 1.0);
                         }};
        case FxType::FAIL:
            return Sound{1.0, 0.7, [](Buffer& b, Noise&) {
                             // A descending sting: three falling notes, the last one sagging further.
                             AddTone(b, 0.00, 0.22, NoteHz(67), NoteHz(67), 1.0, 0.01, 0.2, 0.4, 0.25);
                             AddTone(b, 0.20, 0.22, NoteHz(63), NoteHz(63), 1.0, 0.01, 0.2, 0.4, 0.25);
                             AddTone(b, 0.40, 0.60, NoteHz(60), NoteHz(55), 1.0, 0.01, 0.35, 0.4, 0.25);
                         }};
        case FxType::MONEY_COUNTER:
            return Sound{0.06, 0.5, [](Buffer& b, Noise&) {
                             AddTone(b, 0, 0.06, 2093, 2093, 1.0, 0.001, 0.015, 0.0, 0.2);
                         }};
        case FxType::PROGRESS_TICK:
            return Sound{0.05, 0.5, [](Buffer& b, Noise& n) {
                             AddTone(b, 0, 0.05, 1568, 1400, 1.0, 0.001, 0.012);
                             AddNoise(b, n, 0, 0.02, 6000, 3000, 1500, 0.3, 0.0005, 0.004);
                         }};
        case FxType::SHOP_TICK:
            return Sound{0.06, 0.55, [](Buffer& b, Noise& n) {
                             // Woody: a short band of noise over a low, quickly damped tone.
                             AddNoise(b, n, 0, 0.04, 4000, 2000, 800, 1.0, 0.0005, 0.006);
                             AddTone(b, 0, 0.06, 900, 700, 0.6, 0.001, 0.012);
                         }};
        case FxType::SHOP_WIN:
            return Sound{0.9, 0.75, [](Buffer& b, Noise&) {
                             AddArpeggio(b, 0, {72, 76, 79, 84}, 0.09, 0.6, 1.0);
                         }};
        case FxType::SKIN_UNLOCK_LEVELCOMPLETED:
            return Sound{1.2, 0.75, [](Buffer& b, Noise& n) {
                             AddArpeggio(b, 0, {67, 72, 76, 79, 84, 88}, 0.08, 0.7, 1.0);
                             // Shimmer on top.
                             AddNoise(b, n, 0.3, 0.9, 9000, 12000, 6000, 0.25, 0.2, 0.25);
                         }};
        case FxType::WHOOSH:
            return Sound{0.6, 0.7, [](Buffer& b, Noise& n) {
                             // Band of noise sweeping up then fading: air rushing past.
                             AddNoise(b, n, 0, 0.6, 400, 5000, 200, 1.0, 0.25, 0.12);
                         }};
        case FxType::WIN:
            return Sound{1.4, 0.8, [](Buffer& b, Noise&) {
                             AddArpeggio(b, 0, {60, 64, 67, 72}, 0.12, 0.5, 0.9);
                             AddTone(b, 0.5, 0.9, NoteHz(72), NoteHz(72), 0.6, 0.01, 0.4, 0.3, 0.1);
                             AddTone(b, 0.5, 0.9, NoteHz(76), NoteHz(76), 0.5, 0.01, 0.4, 0.3, 0.1);
                             AddTone(b, 0.5, 0.9, NoteHz(79), NoteHz(79), 0.5, 0.01, 0.4, 0.3, 0.1);
                         }};
        case FxType::GIFT_PROGRESS_COMPLETE:
            return Sound{0.8, 0.75, [](Buffer& b, Noise&) {
                             for (int note : {79, 83, 86, 91})
                                 AddTone(b, 0, 0.8, NoteHz(note), NoteHz(note), 0.5, 0.003, 0.25, 0.0, 0.1);
                         }};
        case FxType::CHEST_OPEN:
            return Sound{0.7, 0.75, [](Buffer& b, Noise& n) {
                             // A lid thump, then a small rising sparkle.
                             AddNoise(b, n, 0, 0.12, 600, 200, 0, 1.0, 0.002, 0.04);
                             AddTone(b, 0, 0.15, 140, 70, 0.8, 0.002, 0.05);
                             AddArpeggio(b, 0.12, {76, 79, 84}, 0.07, 0.4, 0.5);
                         }};
        case FxType::CHEST_OPEN_BIGPRIZE:
            return Sound{1.3, 0.8, [](Buffer& b, Noise& n) {
                             AddNoise(b, n, 0, 0.12, 600, 200, 0, 1.0, 0.002, 0.04);
                             AddTone(b, 0, 0.15, 140, 70, 0.8, 0.002, 0.05);
                             AddArpeggio(b, 0.12, {72, 76, 79, 84, 88, 91}, 0.07, 0.8, 0.55);
                             AddNoise(b, n, 0.4, 0.9, 9000, 12000, 6000, 0.2, 0.2, 0.3);
                         }};
        case FxType::OPEN_CHEST_DIALOG:
            return Sound{0.6, 0.7, [](Buffer& b, Noise& n) {
                             AddNoise(b, n, 0, 0.35, 500, 3000, 200, 0.7, 0.15, 0.08);
                             AddTone(b, 0.25, 0.35, NoteHz(84), NoteHz(84), 0.6, 0.003, 0.12, 0.0, 0.1);
                         }};
        case FxType::COLLECT_COIN:
            return Sound{0.32, 0.7, [](Buffer& b, Noise&) { AddCoin(b, 0, 1319, 1.0); }};
        case FxType::BALLOONPOP:
            return Sound{0.15, 0.8, [](Buffer& b, Noise& n) {
                             // Rubber bursting: a loud broadband crack that dies in a few milliseconds.
                             AddNoise(b, n, 0, 0.15, 8000, 1500, 100, 1.0, 0.0005, 0.018);
                             AddTone(b, 0, 0.05, 300, 120, 0.4, 0.0005, 0.01);
                         }};
        case FxType::COLLECT:
            return Sound{0.28, 0.7,
                         [](Buffer& b, Noise&) { AddTone(b, 0, 0.28, 600, 1400, 1.0, 0.003, 0.1, 0.25); }};
        case FxType::POP2:
            return Sound{0.1, 0.75, [](Buffer& b, Noise& n) {
                             AddNoise(b, n, 0, 0.1, 10000, 3000, 400, 1.0, 0.0003, 0.01);
                             AddTone(b, 0, 0.06, 900, 300, 0.5, 0.0005, 0.012);
                         }};
        case FxType::COINPICKUP:
            return Sound{0.3, 0.7, [](Buffer& b, Noise&) { AddCoin(b, 0, 988, 1.0); }};
        case FxType::GROUNDTOUCHSOUND:
            return Sound{0.3, 0.8, [](Buffer& b, Noise& n) {
                             AddTone(b, 0, 0.3, 110, 45, 1.0, 0.002, 0.07);
                             AddNoise(b, n, 0, 0.15, 900, 200, 0, 0.5, 0.001, 0.03);
                         }};
        case FxType::GLASS_BREAK:
            return Sound{0.9, 0.75, [](Buffer& b, Noise& n) {
                             // The crash, then high inharmonic shards ringing out at scattered times.
                             AddNoise(b, n, 0, 0.5, 12000, 5000, 2500, 1.0, 0.001, 0.08);
                             const double shards[][3] = {{3150, 0.00, 0.5},  {4730, 0.03, 0.4},
                                                         {5890, 0.07, 0.35}, {3910, 0.12, 0.3},
                                                         {7020, 0.18, 0.3},  {5230, 0.26, 0.25}};
                             for (const auto& s : shards)
                                 AddTone(b, s[1], 0.6, s[0], s[0], s[2], 0.001, 0.09);
                         }};
    }
    return std::nullopt;
}

// Four bars at 120 beats per minute. Notes are written into the buffer modulo its length, so
// whatever rings past the end comes back at the start and the loop has no seam.
Buffer MusicLoop() {
    constexpr double BEAT = 0.5;
    constexpr int BEATS = 16;
    Buffer b(Frames(BEAT * BEATS), 0.0);
    const int size = static_cast<int>(b.size());
    auto addWrapped = [&](double start, double dur, double freq, double amp, double decay, double h2) {
        int first = Frames(start);
        int count = Frames(dur);
        for (int i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / SAMPLE_RATE;
            double ph = TWO_PI * freq * t;
            double s = std::sin(ph) + h2 * std::sin(2 * ph);
            double tail = std::min(1.0, (dur - t) / 0.01);
            b[(first + i) % size] += amp * s * Env(t, 0.01, decay) * tail;
        }
    };
    // I - vi - IV - V in C, one chord per bar.
    const int roots[4] = {48, 45, 41, 43};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        double barStart = bar * 4 * BEAT;
        for (int beat = 0; beat < 4; ++beat)
            addWrapped(barStart + beat * BEAT, 0.45, NoteHz(roots[bar]), 0.5, 0.2, 0.3);
        for (int eighth = 0; eighth < 8; ++eighth) {
            int note = chords[bar][eighth % 3] + (eighth >= 6 ? 12 : 0);
            addWrapped(barStart + eighth * BEAT / 2, 0.6, NoteHz(note), 0.22, 0.18, 0.1);
        }
        // A pad chord held across the bar and ringing over the next.
        for (int note : chords[bar]) addWrapped(barStart, 2.4, NoteHz(note - 12), 0.08, 1.2, 0.0);
    }
    return b;
}

void PutU16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string EncodeWav(const Buffer& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);  // integer PCM
    PutU16(out, 1);  // mono
    PutU32(out, SAMPLE_RATE);
    PutU32(out, SAMPLE_RATE * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    out += "data";
    PutU32(out, dataBytes);
    for (double s : samples) {
        long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

// Writes next to the target and renames over it, so a build interrupted half-way never leaves a
// truncated clip behind for the game to load.
bool WriteAtomically(const fs::path& target, const std::string& bytes) {
    fs::path temp = target;
    temp += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) {
            std::fprintf(stderr, "make_sounds: cannot create %s\n", temp.c_str());
            return false;
        }
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.flush();
        if (!f) {
            std::fprintf(stderr, "make_sounds: cannot write %s\n", temp.c_str());
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot rename %s to %s: %s\n", temp.c_str(), target.c_str(),
                     ec.message().c_str());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <out-dir>\n");
        return 2;
    }
    const fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out / "FX", ec);
    if (!ec) fs::create_directories(out / "Music", ec);
    if (ec) {
        std::fprintf(stderr, "make_sounds: cannot create folders under %s: %s\n", out.c_str(),
                     ec.message().c_str());
        return 1;
    }

    bool ok = true;
    for (int value = 0; value < FX_TYPE_COUNT; ++value) {
        const std::optional<Sound> sound = RecipeOf(static_cast<FxType>(value));
        if (!sound) continue;
        const std::string name(FX_TYPE_NAMES[static_cast<size_t>(value)]);
        Buffer b(Frames(sound->seconds), 0.0);
        Noise rng(name);
        sound->synth(b, rng);
        Normalize(b, sound->peak);
        ok &= WriteAtomically(out / "FX" / (name + ".wav"), EncodeWav(b));
    }
    Buffer music = MusicLoop();
    Normalize(music, 0.6);
    ok &= WriteAtomically(out / "Music" / "MUSIC_LOOP.wav", EncodeWav(music));
    return ok ? 0 : 1;
}
