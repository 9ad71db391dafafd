#pragma once
// Mixes playing voices into interleaved float stereo at the output rate. Each voice reads its
// clip with linear interpolation, stepping clipRate / outputRate * pitch clip frames per output
// frame, which covers both rate conversion and pitch. The audio system hands a device that is
// heard its in-memory clips already at the output rate (ClipConversions), so there the live
// interpolation serves pitched voices and streamed music only.
//
// Voices belong to a group (one per audio source) that holds the volume, pitch and mute they
// share, so changing a source's pitch changes what it is already playing, one-shots included.
//
// Streamed clips are read through an AudioStream per voice, kept filled by the mixer's
// streamer; rendering only reads what is already decoded and plays silence (keeping time) for
// frames the stream has not delivered yet.
//
// Not thread-safe by itself: the audio system takes the device's lock around every call made
// while a device thread may be rendering.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/internal/audio_stream.h"

/// Identifies one playing voice; 0 is never a voice. Ids are unique for the whole run, so a
/// stale id simply reads as not playing.
using VoiceId = uint64_t;
/// Identifies a group of voices (an audio source); 0 is the default group (volume 1, pitch 1).
using VoiceGroupId = uint64_t;

struct VoiceGroupParams {
    float volume = 1.0f;
    /// 1 plays at the clip's rate; 2 an octave up in half the time; 0 holds the voice still.
    float pitch = 1.0f;
    bool mute = false;
};

class AudioMixer {
  public:
    /// Voices beyond this many take the place of the oldest one-shot (looping voices are kept).
    static constexpr int MAX_VOICES = 64;
    static constexpr float MAX_PITCH = 16.0f;

    explicit AudioMixer(int outputRate = 48000);

    int OutputRate() const { return outputRate; }
    /// Changes the output rate (the device may grant another than asked); voices keep playing.
    void SetOutputRate(int rate);

    /// Starts a voice of clip in group at volumeScale (times the group's volume). A null clip
    /// or an empty one starts nothing and returns 0. A streamed clip plays through stream when
    /// given (a stream of this clip, maybe filled already), else through a new one; either way
    /// the streamer keeps it filled from then on.
    VoiceId Play(std::shared_ptr<const AudioClip> clip, VoiceGroupId group, float volumeScale, bool loop,
                 std::shared_ptr<AudioStream> stream = nullptr);
    void Stop(VoiceId voice);
    bool IsPlaying(VoiceId voice) const;
    /// Whether a voice loops; turning it off lets it end at the clip's end.
    void SetLoop(VoiceId voice, bool loop);

    /// Sets the shared parameters of a group. Pitch is clamped to 0..MAX_PITCH and volume to
    /// 0 or more; non-finite values become the defaults.
    void SetGroup(VoiceGroupId group, VoiceGroupParams params);
    VoiceGroupParams Group(VoiceGroupId group) const;
    /// Stops every voice of the group.
    void StopGroup(VoiceGroupId group);
    /// Stops the group's voices and forgets its parameters.
    void RemoveGroup(VoiceGroupId group);
    void StopAll();

    int VoiceCount() const { return static_cast<int>(voices.size()); }
    /// Output frames rendered or advanced so far.
    int64_t FramesRendered() const { return framesRendered; }

    /// Overwrites out with frames interleaved stereo frames of the mix, clamped to -1..1.
    void Render(float* out, int frames);
    /// Moves every voice on by frames output frames without producing sound: keeps voices
    /// ending on time when no device pulls the mix. Streams are not read.
    void Advance(int frames);

    /// What feeds the streamed voices; Streamer().Fill() tops them up on the calling thread.
    AudioStreamer& Streamer() { return streamer; }

  private:
    struct Voice {
        VoiceId id;
        VoiceGroupId group;
        std::shared_ptr<const AudioClip> clip;
        double position;  // clip frames
        float volumeScale;
        bool loop;
        std::shared_ptr<AudioStream> stream;  // for a streamed clip
        int64_t passes = 0;                   // times a loop wrapped: run frame = passes * frames + position
    };
    // Mixes frames of v into out; returns false when a one-shot ran off its end.
    template <class Source>
    static bool MixVoice(Voice& v, const Source& source, float* out, int frames, double step, float gain);
    // MixVoice for the clip's encoding and channel count (and stream or memory).
    static bool MixVoice(Voice& v, float* out, int frames, double step, float gain);
    const VoiceGroupParams& ParamsOf(VoiceGroupId group) const;
    double StepOf(const Voice& v, const VoiceGroupParams& g) const;
    // Moves the voice on; returns false when a one-shot ran off its end.
    static bool Step(Voice& v, double step);
    void RemoveFinished();

    int outputRate;
    std::vector<Voice> voices;
    std::unordered_map<VoiceGroupId, VoiceGroupParams> groups;
    VoiceGroupParams defaultParams;
    int64_t framesRendered = 0;
    // Last member: its reader thread stops before the voices go.
    AudioStreamer streamer;
};
