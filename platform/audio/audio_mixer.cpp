#include "platform/audio/internal/audio_mixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <type_traits>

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

namespace {

// The one place a position passes the clip's end: a loop wraps to where frame-by-frame stepping
// would have landed (counting the passes), a one-shot ends (false).
bool PassEnd(double& position, int64_t& passes, double frames, bool loop) {
    if (position < frames) return true;
    if (!loop) return false;
    const double wrapped = std::fmod(position, frames);
    passes += std::llround((position - wrapped) / frames);
    position = wrapped;
    return true;
}

}  // namespace

bool AudioMixer::Step(Voice& v, double step) {
    v.position += step;
    return PassEnd(v.position, v.passes, static_cast<double>(v.clip->Frames()), v.loop);
}

void AudioMixer::RemoveFinished() {
    std::erase_if(voices, [](const Voice& v) { return v.clip == nullptr; });
}

namespace {

inline float ToFloat(int32_t s) {
    return static_cast<float>(s) * AudioClip::PCM16_SCALE;
}
inline float ToFloat(int16_t s) {
    return ToFloat(static_cast<int32_t>(s));
}
inline float ToFloat(float s) {
    return s;
}

// Frames a voice can read straight from memory, each together with the frame after it: frame
// i of the current pass is at samples + (i - first) * channels, for every i below end.
template <class Sample>
struct Run {
    const Sample* samples;
    int64_t first;
    int64_t end;
};

// Runs end below 2^31 frames, so a frame index fits 32 bits inside one (frames past that, of a
// clip longer than 12 hours, are mixed one by one).
constexpr int64_t MAX_RUN_END = INT32_MAX;

// The inner loop of the mix: frames of one voice from out[2 * i] on, for as long as the
// position stays inside the run. Returns the output frame it stopped at. Made once per sample
// type and channel count, and kept free of every check but the one on the position.
//
// It goes a batch of frames at a time in two passes. The first walks the position (one add
// per frame, each waiting on the last) and fetches the two frames and the fraction of each;
// the second interpolates, scales and adds the batch, with nothing carried from frame to frame,
// so the compiler turns it into vector code. Each sample gets exactly the operations, in the
// same order, of the frame-by-frame loop, so the output is the same to the bit.
template <int Channels, class Sample>
int MixRun(const Run<Sample>& run, double& position, double step, float gain, float* out, int i, int frames) {
    constexpr int BATCH = 64;
    // 16-bit samples are fetched as they are and converted in the vector pass.
    using Fetched = std::conditional_t<std::is_same_v<Sample, int16_t>, int32_t, float>;
    double pos = position;
    const double end = static_cast<double>(run.end);
    while (i < frames && pos < end) {
        const int limit = std::min(BATCH, frames - i);
        alignas(16) double at[BATCH];
        alignas(16) Fetched first[Channels][BATCH];
        alignas(16) Fetched next[Channels][BATCH];
        int n = 0;
        for (; n < limit && pos < end; ++n) {
            const int64_t i0 = static_cast<int64_t>(pos);
            at[n] = pos;
            const Sample* a = run.samples + (i0 - run.first) * Channels;
            for (int c = 0; c < Channels; ++c) {
                first[c][n] = a[c];
                next[c][n] = a[Channels + c];
            }
            pos += step;
        }
        float* o = out + 2 * static_cast<ptrdiff_t>(i);
        for (int c = 0; c < Channels; ++c) {
            const Fetched* f0 = first[c];
            const Fetched* f1 = next[c];
            for (int k = 0; k < n; ++k) {
                // The frame's own index through 32 bits (the run keeps below 2^31): the same
                // value as through 64, and a conversion vector code has.
                const float frac =
                    static_cast<float>(at[k] - static_cast<double>(static_cast<int32_t>(at[k])));
                const float s0 = ToFloat(f0[k]);
                const float s1 = ToFloat(f1[k]);
                const float mixed = gain * (s0 + (s1 - s0) * frac);
                // A mono clip feeds both channels.
                if constexpr (Channels == 1) {
                    o[2 * k] += mixed;
                    o[2 * k + 1] += mixed;
                } else {
                    o[2 * k + c] += mixed;
                }
            }
        }
        i += n;
    }
    position = pos;
    return i;
}

// Where a voice reads its frames. RunFrom gives the run that frame i0 starts (empty when i0
// cannot be read that way); Read, for a frame outside any run, fills the two channels of frame
// i0 and of the frame after it (i1, 0 past the end) and says whether i0 is there at all.
template <class Sample, int Channels>
struct MemorySource {
    const Sample* samples;
    int64_t clipFrames;
    Run<Sample> RunFrom(int64_t /*passes*/, int64_t /*i0*/) const {
        return {samples, 0, std::min(clipFrames - 1, MAX_RUN_END)};
    }
    int Mix(const Run<Sample>& run, double& position, double step, float gain, float* out, int i,
            int frames) const {
        return MixRun<Channels>(run, position, step, gain, out, i, frames);
    }
    bool Read(int64_t /*passes*/, int64_t i0, int64_t i1, bool haveNext, float& l0, float& r0, float& l1,
              float& r1) const {
        const Sample* a = samples + i0 * Channels;
        l0 = ToFloat(a[0]);
        r0 = ToFloat(a[Channels - 1]);
        if (haveNext) {
            const Sample* b = samples + i1 * Channels;
            l1 = ToFloat(b[0]);
            r1 = ToFloat(b[Channels - 1]);
        }
        return true;
    }
};

template <int Channels>
struct StreamSource {
    const AudioStream& stream;
    int64_t clipFrames;
    int64_t writtenEnd;  // read once per render: frames below it are there
    int64_t ringFrames;
    Run<float> RunFrom(int64_t passes, int64_t i0) const {
        const int64_t base = passes * clipFrames;
        const int64_t run0 = base + i0;
        // Both frames of every pair written, and in the same lap of the ring (no seam between).
        const int64_t lapEnd = run0 - run0 % ringFrames + ringFrames;
        const int64_t end = std::min({clipFrames - 1, writtenEnd - 1 - base, lapEnd - 1 - base, MAX_RUN_END});
        if (end <= i0) return {nullptr, i0, i0};
        return {stream.FrameAt(run0), i0, end};
    }
    int Mix(const Run<float>& run, double& position, double step, float gain, float* out, int i,
            int frames) const {
        return MixRun<Channels>(run, position, step, gain, out, i, frames);
    }
    bool Read(int64_t passes, int64_t i0, int64_t /*i1*/, bool haveNext, float& l0, float& r0, float& l1,
              float& r1) const {
        // The ring holds the loop unrolled: the frame after the last is the next pass's first.
        const int64_t run0 = passes * clipFrames + i0;
        if (run0 + (haveNext ? 1 : 0) >= writtenEnd) return false;
        const float* a = stream.FrameAt(run0);
        l0 = a[0];
        r0 = a[Channels - 1];
        if (haveNext) {
            const float* b = stream.FrameAt(run0 + 1);
            l1 = b[0];
            r1 = b[Channels - 1];
        }
        return true;
    }
};

}  // namespace

template <class Source>
bool AudioMixer::MixVoice(Voice& v, const Source& source, float* out, int frames, double step, float gain) {
    const int64_t clipFrames = v.clip->Frames();
    const double clipEnd = static_cast<double>(clipFrames);
    // Kept in registers for the whole block, written back once.
    double pos = v.position;
    int64_t passes = v.passes;
    int i = 0;
    while (i < frames) {
        const int64_t i0 = static_cast<int64_t>(pos);
        const auto run = source.RunFrom(passes, i0);
        if (i0 < run.end) {
            i = source.Mix(run, pos, step, gain, out, i, frames);
        } else {
            // The last frame (a loop reads on from its start, a one-shot fades into silence), a
            // seam of a stream's ring, or a frame the stream has not delivered yet.
            int64_t i1 = i0 + 1;
            bool haveNext = true;
            if (i1 >= clipFrames) {
                i1 = 0;
                haveNext = v.loop;
            }
            const float frac = static_cast<float>(pos - static_cast<double>(i0));
            float l0, r0, l1 = 0.0f, r1 = 0.0f;
            // A stream that has not delivered the frame yet plays silence but keeps time.
            if (source.Read(passes, i0, i1, haveNext, l0, r0, l1, r1)) {
                out[2 * i] += gain * (l0 + (l1 - l0) * frac);
                out[2 * i + 1] += gain * (r0 + (r1 - r0) * frac);
            }
            pos += step;
            ++i;
        }
        if (!PassEnd(pos, passes, clipEnd, v.loop)) break;
    }
    v.position = pos;
    v.passes = passes;
    return pos < clipEnd;
}

bool AudioMixer::MixVoice(Voice& v, float* out, int frames, double step, float gain) {
    const AudioClip& clip = *v.clip;
    const bool stereo = clip.Channels() == 2;
    if (v.stream != nullptr) {
        const AudioStream& s = *v.stream;
        const int64_t written = s.WrittenEnd();
        if (stereo)
            return MixVoice(v, StreamSource<2>{s, clip.Frames(), written, s.RingFrames()}, out, frames, step,
                            gain);
        return MixVoice(v, StreamSource<1>{s, clip.Frames(), written, s.RingFrames()}, out, frames, step,
                        gain);
    }
    if (const int16_t* pcm = clip.Pcm16Samples()) {
        if (stereo) return MixVoice(v, MemorySource<int16_t, 2>{pcm, clip.Frames()}, out, frames, step, gain);
        return MixVoice(v, MemorySource<int16_t, 1>{pcm, clip.Frames()}, out, frames, step, gain);
    }
    if (stereo)
        return MixVoice(v, MemorySource<float, 2>{clip.FloatSamples(), clip.Frames()}, out, frames, step,
                        gain);
    return MixVoice(v, MemorySource<float, 1>{clip.FloatSamples(), clip.Frames()}, out, frames, step, gain);
}

void AudioMixer::Render(float* out, int frames) {
    if (out == nullptr || frames <= 0) return;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    bool anyFinished = false;
    for (Voice& v : voices) {
        const VoiceGroupParams& g = ParamsOf(v.group);
        const double step = StepOf(v, g);
        const float gain = g.mute ? 0.0f : g.volume * v.volumeScale;
        const bool playing = MixVoice(v, out, frames, step, gain);
        // Everything before the frame under the read head may be reused by the producer.
        if (v.stream != nullptr)
            v.stream->NeedFrom(v.passes * v.clip->Frames() + static_cast<int64_t>(v.position));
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
