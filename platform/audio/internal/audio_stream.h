#pragma once
// Playing a streamed clip: each voice of one gets an AudioStream, a ring of decoded frames that
// a producer (the streamer's reader thread, or whoever calls Fill) tops up from the file while
// the mixer, on the audio thread, reads from it without ever waiting or touching the disk.
//
// Frames are counted as one unbroken run over every pass of the loop ("run frames"): run frame
// n is clip frame n % Frames(). The producer writes run frames in order, wrapping the file at
// its end, so a loop is seamless; a consumer that jumps ahead (it ran dry, or a silent device
// advanced it) simply finds the producer starting again from where it now is.
//
// One producer at a time (AudioStreamer serialises its fills) and one consumer (the mixer,
// under the device's lock).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_clip.h"

class AudioStream {
  public:
    /// Frames per read from the file.
    static constexpr int CHUNK_FRAMES = 4096;
    /// The ring holds about this many seconds of the clip (at pitch 1).
    static constexpr double RING_SECONDS = 1.0;

    /// A stream of clip, which must be Streamed(). Opens and reads nothing yet.
    explicit AudioStream(std::shared_ptr<const AudioClip> clip);

    const AudioClip& Clip() const { return *clip; }

    // --- producer side --------------------------------------------------------------------
    /// Tops the ring up from the file (opening it on the first call). Returns false once the
    /// file failed (gone, shrunk, unreadable); the reason is then in Error() and the stream
    /// stays silent from there on.
    bool Fill();
    bool Failed() const { return failed.load(std::memory_order_acquire); }
    /// Why the stream failed, naming the file; set before Failed() reads true.
    const std::string& Error() const { return error; }

    // --- consumer side (the mixer) --------------------------------------------------------
    /// Run frames below this have been written (and, down to NeededFrom(), are still there).
    int64_t WrittenEnd() const { return writtenEnd.load(std::memory_order_acquire); }
    /// The interleaved samples of a run frame in [NeededFrom(), WrittenEnd()).
    const float* FrameAt(int64_t runFrame) const {
        return ring.data() + static_cast<size_t>(runFrame % ringFrames) * static_cast<size_t>(channels);
    }
    /// Frames the ring holds: run frame n sits in slot n % RingFrames(), so the frames of one
    /// lap of the ring (from a multiple of it to the next) lie one after another in memory.
    int64_t RingFrames() const { return ringFrames; }
    /// The consumer will read no run frame below runFrame again: the producer may reuse them.
    void NeedFrom(int64_t runFrame) { neededFrom.store(runFrame, std::memory_order_release); }
    int64_t NeededFrom() const { return neededFrom.load(std::memory_order_acquire); }
    /// Frames decoded from the file so far (for tests and benchmarks).
    int64_t FramesDecoded() const { return framesDecoded.load(std::memory_order_relaxed); }

  private:
    bool Open();
    bool Fail(const std::string& problem);

    std::shared_ptr<const AudioClip> clip;
    int channels;
    int64_t ringFrames;
    std::vector<float> ring;  // allocated by the first Fill
    std::vector<uint8_t> scratch;
    std::ifstream file;
    int64_t nextFileFrame = -1;  // the clip frame the file is positioned at, -1 when unknown
    bool opened = false;
    std::string error;
    std::atomic<bool> failed{false};
    std::atomic<int64_t> writtenEnd{0};
    std::atomic<int64_t> neededFrom{0};
    std::atomic<int64_t> framesDecoded{0};
};

/// Keeps every playing stream filled, either when asked (Fill) or from a reader thread of its
/// own (RunInBackground). Streams no voice holds any more are dropped at the next fill, so a
/// stream is never freed on the audio thread.
class AudioStreamer {
  public:
    /// How often the reader thread tops the streams up.
    static constexpr int FILL_INTERVAL_MS = 10;

    AudioStreamer() = default;
    ~AudioStreamer();
    AudioStreamer(const AudioStreamer&) = delete;
    AudioStreamer& operator=(const AudioStreamer&) = delete;

    /// Starts filling a stream (thread-safe).
    void Add(std::shared_ptr<AudioStream> stream);
    /// Tops every stream up once on the calling thread; fills never overlap. A stream that
    /// fails falls silent and its reason is kept for TakeErrors.
    void Fill();
    /// With true, a reader thread (started on the first Add) fills every FILL_INTERVAL_MS;
    /// false stops and joins it.
    void RunInBackground(bool run);
    /// The failures since the last call, one line each naming the file; for the main thread to
    /// log (the log is not for other threads).
    std::vector<std::string> TakeErrors();
    /// Streams held (playing, or not yet dropped).
    size_t Count() const;

  private:
    void StartThreadLocked();
    void StopThread();

    mutable std::mutex listMutex;
    std::vector<std::shared_ptr<AudioStream>> streams;
    std::vector<std::string> errors;
    std::mutex fillMutex;
    bool background = false;
    bool stopping = false;
    std::condition_variable wake;
    std::thread reader;
};
