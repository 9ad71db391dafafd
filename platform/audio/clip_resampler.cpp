#include "platform/audio/internal/clip_resampler.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/device/debug_log.h"

namespace {

constexpr int TAIL_FRAMES = 2048;

template <class Sample>
std::shared_ptr<const AudioClip> Convert(const AudioClip& clip, const Sample* samples, SDL_AudioFormat format,
                                         int rate, std::string& why) {
    const int channels = clip.Channels();
    SDL_AudioStream* stream = SDL_NewAudioStream(format, static_cast<Uint8>(channels), clip.SampleRate(),
                                                 format, static_cast<Uint8>(channels), rate);
    if (stream == nullptr) {
        why = SDL_GetError();
        return nullptr;
    }
    const size_t count = static_cast<size_t>(clip.Frames()) * static_cast<size_t>(channels);
    // The resampler holds back the last few hundred frames even when flushed: silence after
    // the clip pushes them out, and the result is cut to the clip's own length in seconds. The
    // two go in as one buffer: SDL 2.26 joins separate puts with a seam of errors.
    std::vector<Sample> in(samples, samples + count);
    in.resize(count + static_cast<size_t>(TAIL_FRAMES) * static_cast<size_t>(channels), Sample{});
    const auto frames = static_cast<size_t>(
        std::llround(static_cast<double>(clip.Frames()) * rate / static_cast<double>(clip.SampleRate())));
    std::vector<Sample> out;
    bool ok = SDL_AudioStreamPut(stream, in.data(), static_cast<int>(in.size() * sizeof(Sample))) == 0 &&
              SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        out.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)) / sizeof(Sample));
        const int got = SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size() * sizeof(Sample)));
        ok = got >= 0;
        if (ok) out.resize(std::min(static_cast<size_t>(got) / sizeof(Sample), frames * channels));
    }
    if (!ok) why = SDL_GetError();
    SDL_FreeAudioStream(stream);
    if (!ok) return nullptr;
    return std::make_shared<const AudioClip>(clip.Name(), std::move(out), rate, channels);
}

}  // namespace

std::shared_ptr<const AudioClip> ResampleClip(const std::shared_ptr<const AudioClip>& clip, int rate,
                                              std::string& why) {
    if (clip == nullptr || clip->Streamed() || clip->Frames() == 0 || rate <= 0 || clip->SampleRate() == rate)
        return clip;
    // The stream takes one buffer whole; a clip beyond what an int counts in bytes stays live.
    if (clip->SampleBytes() > static_cast<size_t>(1) << 29) {
        why = "too long to convert at once";
        return nullptr;
    }
    if (const int16_t* pcm = clip->Pcm16Samples()) return Convert(*clip, pcm, AUDIO_S16SYS, rate, why);
    return Convert(*clip, clip->FloatSamples(), AUDIO_F32SYS, rate, why);
}

std::shared_ptr<const AudioClip> ClipConversions::AtRate(const std::shared_ptr<const AudioClip>& clip,
                                                         int rate) {
    if (clip == nullptr || clip->Streamed() || clip->SampleRate() == rate) return clip;
    auto it = conversions.find(clip.get());
    // The same address may belong to a new clip once the old one died: the weak pointer tells.
    if (it != conversions.end() && it->second.rate == rate && it->second.source.lock() == clip)
        return it->second.converted;
    std::string why;
    std::shared_ptr<const AudioClip> converted = ResampleClip(clip, rate, why);
    if (converted == nullptr) {
        DebugLog::Warning("Audio: '" + clip->Name() + "' plays converted live: " + why);
        converted = clip;
    }
    if (conversions.size() >= sweepAt) {
        std::erase_if(conversions, [](const auto& entry) { return entry.second.source.expired(); });
        sweepAt = std::max<size_t>(64, conversions.size() * 2);
    }
    conversions[clip.get()] = Conversion{clip, converted, rate};
    return converted;
}
