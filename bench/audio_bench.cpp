// Sound start-up and mixing: loading every clip the game has (the effects and the music loop),
// loading a two-minute music loop, and mixing a busy moment. Counters report the sample bytes
// the loaded clips hold in memory.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/services/audio_manager.h"
#include "platform/audio/internal/audio_mixer.h"
#include "platform/resources/resources.h"

namespace {

std::shared_ptr<const AudioClip> LoadMusic(std::string_view path) {
    return Resources::LoadStreamedClip(path);
}

double HeldBytes(const AudioClip& clip) {
    return static_cast<double>(clip.SampleBytes());
}

// What the reader thread does while a device plays.
void FillStreams(AudioMixer& mixer) {
    mixer.Streamer().Fill();
}

void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A content folder holding one long 16-bit stereo music loop, removed afterwards.
class LongMusicFolder {
  public:
    explicit LongMusicFolder(double seconds) {
        std::string pattern = (std::filesystem::temp_directory_path() / "upfloat-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        root = pattern;
        std::filesystem::create_directories(root / "Sounds/Music");
        const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
        const uint32_t dataBytes = frames * 4;
        std::string wav = "RIFF";
        PutLe(wav, 36 + dataBytes, 4);
        wav += "WAVEfmt ";
        PutLe(wav, 16, 4);
        PutLe(wav, 1, 2);
        PutLe(wav, 2, 2);
        PutLe(wav, 44100, 4);
        PutLe(wav, 44100 * 4, 4);
        PutLe(wav, 4, 2);
        PutLe(wav, 16, 2);
        wav += "data";
        PutLe(wav, dataBytes, 4);
        for (uint32_t i = 0; i < frames * 2; ++i)
            PutLe(wav, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.001))), 2);
        std::ofstream(root / "Sounds/Music/LONG.wav", std::ios::binary).write(wav.data(), wav.size());
    }
    ~LongMusicFolder() {
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
    const std::filesystem::path& Root() const { return root; }

  private:
    std::filesystem::path root;
};

// Every effect and the music loop, as the sound manager and the main scene load them.
void BM_AudioLoadGameClips(benchmark::State& state) {
    Resources::SetContentRoot(UPFLOAT_DEFAULT_CONTENT_DIR);
    double bytes = 0;
    for (auto _ : state) {
        Resources::Clear();
        bytes = 0;
        for (int value = 1; value < FX_TYPE_COUNT; ++value) {
            auto clip = Resources::LoadClip(std::string(AudioManager::FX_CLIP_FOLDER) +
                                            ToString(static_cast<FxType>(value)));
            if (clip) bytes += HeldBytes(*clip);
        }
        auto music = LoadMusic(AudioManager::MUSIC_CLIP_PATH);
        if (music) bytes += HeldBytes(*music);
        benchmark::DoNotOptimize(music);
    }
    state.counters["sampleBytes"] = bytes;
    Resources::Clear();
}
BENCHMARK(BM_AudioLoadGameClips)->Unit(benchmark::kMillisecond);

void BM_AudioLoadTwoMinuteMusic(benchmark::State& state) {
    LongMusicFolder folder(120.0);
    Resources::SetContentRoot(folder.Root());
    double bytes = 0;
    for (auto _ : state) {
        Resources::Clear();
        auto music = LoadMusic("Sounds/Music/LONG");
        bytes = music ? HeldBytes(*music) : -1;
        benchmark::DoNotOptimize(music);
    }
    state.counters["sampleBytes"] = bytes;
    Resources::Clear();
    Resources::SetContentRoot(UPFLOAT_DEFAULT_CONTENT_DIR);
}
BENCHMARK(BM_AudioLoadTwoMinuteMusic)->Unit(benchmark::kMillisecond);

// A busy moment: the music and eight overlapping effects, pitched, mixed 1024 frames at a time.
void BM_AudioMixMusicAndEffects(benchmark::State& state) {
    Resources::Clear();
    Resources::SetContentRoot(UPFLOAT_DEFAULT_CONTENT_DIR);
    auto music = LoadMusic(AudioManager::MUSIC_CLIP_PATH);
    auto fail = Resources::LoadClip("Sounds/FX/FAIL");
    auto win = Resources::LoadClip("Sounds/FX/WIN");
    if (!music || !fail || !win) {
        state.SkipWithError("content clips missing");
        return;
    }
    AudioMixer mixer(48000);
    mixer.SetGroup(1, {0.45f, 1.0f, false});
    mixer.SetGroup(2, {1.0f, 1.1f, false});
    mixer.Play(music, 1, 1.0f, true);
    std::vector<float> out(2 * 1024);
    for (auto _ : state) {
        if (mixer.VoiceCount() < 9)
            for (int i = 0; i < 4; ++i) {
                mixer.Play(fail, 2, 0.5f, false);
                mixer.Play(win, 2, 0.5f, false);
            }
        FillStreams(mixer);
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    Resources::Clear();
}
BENCHMARK(BM_AudioMixMusicAndEffects);

}  // namespace
