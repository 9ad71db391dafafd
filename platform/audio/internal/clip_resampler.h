#pragma once
// Clips brought to the output's rate once, by SDL's resampler (a windowed sinc, far cleaner than
// the mixer's live linear interpolation), so a voice at pitch 1 reads its samples as they are
// and only a pitched voice interpolates. A 16-bit clip stays 16-bit. Streamed clips (music) are
// read as they play and keep the live path.

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/audio/audio_clip.h"

/// A copy of clip at rate frames a second. The clip itself when it is at that rate already, is
/// streamed or is empty; null with why set when SDL cannot convert it.
std::shared_ptr<const AudioClip> ResampleClip(const std::shared_ptr<const AudioClip>& clip, int rate,
                                              std::string& why);

/// Each clip converted once per output rate, and kept while the clip itself lives.
class ClipConversions {
  public:
    /// The clip at rate (converted the first time it is asked for); the clip as it is when it
    /// cannot be converted (one log line, the mixer then converts it live).
    std::shared_ptr<const AudioClip> AtRate(const std::shared_ptr<const AudioClip>& clip, int rate);
    size_t Size() const { return conversions.size(); }

  private:
    struct Conversion {
        std::weak_ptr<const AudioClip> source;
        std::shared_ptr<const AudioClip> converted;
        int rate;
    };
    // Keyed by the source clip; a source that died takes its entry with it at the next sweep.
    std::unordered_map<const AudioClip*, Conversion> conversions;
    size_t sweepAt = 64;
};
