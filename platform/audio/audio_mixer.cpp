#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<VoiceId> nextVoiceId{1};

float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

AudioMixer::AudioMixer(int outputRate) : outputRate(outputRate > 0 ? outputRate : 48000) {
    // Reserved up front so starting a voice never reallocates under the device's lock.
    voices.reserve(MAX_VOICES);
}

void AudioMixer::SetOutputRate(int rate) {
    if (rate > 0) outputRate = rate;
}

VoiceId AudioMixer::Play(std::shared_ptr<const AudioClip> clip, VoiceGroupId group, float volumeScale,
                         bool loop, std::shared_ptr<AudioStream> stream) {
    if (clip == nullptr || clip->Frames() == 0) return 0;
    if (static_cast<int>(voices.size()) >= MAX_VOICES) {
        auto oldest = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices.end()) return 0;
        voices.erase(oldest);
    }
    if (!clip->Streamed()) {
        stream = nullptr;
    } else if (stream == nullptr || &stream->Clip() != clip.get()) {
        stream = std::make_shared<AudioStream>(clip);
    }
    if (stream != nullptr) streamer.Add(stream);
    VoiceId id = nextVoiceId++;
    voices.push_back(Voice{id, group, std::move(clip), 0.0, std::max(0.0f, Finite(volumeScale, 0.0f)), loop,
                           std::move(stream)});
    return id;
}

void AudioMixer::Stop(VoiceId voice) {
    std::erase_if(voices, [voice](const Voice& v) { return v.id == voice; });
}

bool AudioMixer::IsPlaying(VoiceId voice) const {
    return voice != 0 &&
           std::any_of(voices.begin(), voices.end(), [voice](const Voice& v) { return v.id == voice; });
}

void AudioMixer::SetLoop(VoiceId voice, bool loop) {
    for (Voice& v : voices)
        if (v.id == voice) v.loop = loop;
}

void AudioMixer::SetGroup(VoiceGroupId group, VoiceGroupParams params) {
    params.volume = std::max(0.0f, Finite(params.volume, 1.0f));
    params.pitch = std::clamp(Finite(params.pitch, 1.0f), 0.0f, MAX_PITCH);
    if (group == 0) {
        defaultParams = params;
        return;
    }
    groups[group] = params;
}

VoiceGroupParams AudioMixer::Group(VoiceGroupId group) const {
    return ParamsOf(group);
}

void AudioMixer::StopGroup(VoiceGroupId group) {
    std::erase_if(voices, [group](const Voice& v) { return v.group == group; });
}

void AudioMixer::RemoveGroup(VoiceGroupId group) {
    StopGroup(group);
    if (group != 0) groups.erase(group);
}

void AudioMixer::StopAll() {
    voices.clear();
}

const VoiceGroupParams& AudioMixer::ParamsOf(VoiceGroupId group) const {
    if (group == 0) return defaultParams;
    auto it = groups.find(group);
    return it == groups.end() ? defaultParams : it->second;
}

double AudioMixer::StepOf(const Voice& v, const VoiceGroupParams& g) const {
    return static_cast<double>(v.clip->SampleRate()) / outputRate * g.pitch;
}

bool AudioMixer::Step(Voice& v, double step) {
    v.position += step;
    const double frames = static_cast<double>(v.clip->Frames());
    if (v.position < frames) return true;
    if (!v.loop) return false;
    const double wrapped = std::fmod(v.position, frames);
    v.passes += std::llround((v.position - wrapped) / frames);
    v.position = wrapped;
    return true;
}

void AudioMixer::RemoveFinished() {
    std::erase_if(voices, [](const Voice& v) { return v.clip == nullptr; });
}

namespace {

// Where a voice reads its frames. Read fills the two channels of frame i0 and of the frame
// after it (i1, 0 past the end) and says whether i0 is there at all.
template <class Sample>
struct MemorySource {
    const Sample* samples;
    float scale;
    int channels;
    int right;
    bool Read(int64_t /*passes*/, int64_t i0, int64_t i1, bool haveNext, float& l0, float& r0, float& l1,
              float& r1) const {
        const Sample* a = samples + i0 * channels;
        l0 = a[0] * scale;
        r0 = a[right] * scale;
        if (haveNext) {
            const Sample* b = samples + i1 * channels;
            l1 = b[0] * scale;
            r1 = b[right] * scale;
        }
        return true;
    }
};

struct StreamSource {
    const AudioStream& stream;
    int64_t clipFrames;
    int64_t writtenEnd;  // read once per render: frames below it are there
    int right;
    bool Read(int64_t passes, int64_t i0, int64_t /*i1*/, bool haveNext, float& l0, float& r0, float& l1,
              float& r1) const {
        // The ring holds the loop unrolled: the frame after the last is the next pass's first.
        const int64_t run0 = passes * clipFrames + i0;
        if (run0 + (haveNext ? 1 : 0) >= writtenEnd) return false;
        const float* a = stream.FrameAt(run0);
        l0 = a[0];
        r0 = a[right];
        if (haveNext) {
            const float* b = stream.FrameAt(run0 + 1);
            l1 = b[0];
            r1 = b[right];
        }
        return true;
    }
};

}  // namespace

template <class Source>
bool AudioMixer::MixVoice(Voice& v, const Source& source, float* out, int frames, double step, float gain) {
    const int64_t clipFrames = v.clip->Frames();
    for (int i = 0; i < frames; ++i) {
        const int64_t i0 = static_cast<int64_t>(v.position);
        const float frac = static_cast<float>(v.position - static_cast<double>(i0));
        int64_t i1 = i0 + 1;
        // Past the last frame a loop reads on from its start, a one-shot fades into silence.
        bool haveNext = true;
        if (i1 >= clipFrames) {
            i1 = 0;
            haveNext = v.loop;
        }
        float l0, r0, l1 = 0.0f, r1 = 0.0f;
        // A stream that has not delivered the frame yet plays silence but keeps time.
        if (source.Read(v.passes, i0, i1, haveNext, l0, r0, l1, r1)) {
            out[2 * i] += gain * (l0 + (l1 - l0) * frac);
            out[2 * i + 1] += gain * (r0 + (r1 - r0) * frac);
        }
        if (!Step(v, step)) return false;
    }
    return true;
}

void AudioMixer::Render(float* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    bool anyFinished = false;
    for (Voice& v : voices) {
        const VoiceGroupParams& g = ParamsOf(v.group);
        const double step = StepOf(v, g);
        const float gain = g.mute ? 0.0f : g.volume * v.volumeScale;
        const AudioClip& clip = *v.clip;
        const int channels = clip.Channels();
        const int right = channels == 2 ? 1 : 0;
        bool playing;
        if (v.stream != nullptr) {
            playing = MixVoice(v, StreamSource{*v.stream, clip.Frames(), v.stream->WrittenEnd(), right}, out,
                               frames, step, gain);
            // Everything before the frame under the read head may be reused by the producer.
            v.stream->NeedFrom(v.passes * clip.Frames() + static_cast<int64_t>(v.position));
        } else if (const int16_t* pcm = clip.Pcm16Samples()) {
            playing = MixVoice(v, MemorySource<int16_t>{pcm, AudioClip::PCM16_SCALE, channels, right}, out,
                               frames, step, gain);
        } else {
            playing = MixVoice(v, MemorySource<float>{clip.FloatSamples(), 1.0f, channels, right}, out,
                               frames, step, gain);
        }
        if (!playing) {
            v.clip = nullptr;
            anyFinished = true;
        }
    }
    if (anyFinished) RemoveFinished();
    for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    framesRendered += frames;
}

void AudioMixer::Advance(int frames) {
    if (frames <= 0) return;
    bool anyFinished = false;
    for (Voice& v : voices) {
        const double step = StepOf(v, ParamsOf(v.group)) * frames;
        // One step of the whole span lands where frame-by-frame stepping would, up to rounding.
        if (!Step(v, step)) {
            v.clip = nullptr;
            anyFinished = true;
            continue;
        }
        if (v.stream != nullptr)
            v.stream->NeedFrom(v.passes * v.clip->Frames() + static_cast<int64_t>(v.position));
    }
    if (anyFinished) RemoveFinished();
    framesRendered += frames;
}
