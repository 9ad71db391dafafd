#include "platform/audio/internal/audio_stream.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

AudioStream::AudioStream(std::shared_ptr<const AudioClip> source)
    : clip(std::move(source)), channels(clip->Channels()) {
    ringFrames = std::max<int64_t>(static_cast<int64_t>(clip->SampleRate() * RING_SECONDS), 2 * CHUNK_FRAMES);
}

bool AudioStream::Fail(const std::string& problem) {
    error = "WAV file '" + clip->Source().file.string() + "': " + problem;
    failed.store(true, std::memory_order_release);
    return false;
}

bool AudioStream::Open() {
    opened = true;
    const StreamedPcm& src = clip->Source();
    const uint64_t bytes = static_cast<uint64_t>(clip->Frames()) * static_cast<uint64_t>(channels) *
                           static_cast<uint64_t>(BytesPerSample(src.encoding));
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(src.file, ec);
    if (ec) return Fail("cannot be streamed: " + ec.message());
    // The header was checked at load; a file cut short since would stream garbage.
    if (size < src.dataOffset + bytes)
        return Fail("is shorter than its data chunk now (" + std::to_string(size) + " bytes)");
    file.open(src.file, std::ios::binary);
    if (!file) return Fail("cannot be opened for streaming");
    ring.assign(static_cast<size_t>(ringFrames * channels), 0.0f);
    scratch.resize(static_cast<size_t>(CHUNK_FRAMES * channels * BytesPerSample(src.encoding)));
    return true;
}

bool AudioStream::Fill() {
    if (Failed()) return false;
    if (!opened && !Open()) return false;
    const int64_t clipFrames = clip->Frames();
    if (clipFrames == 0) return true;
    const StreamedPcm& src = clip->Source();
    const int sampleBytes = BytesPerSample(src.encoding);
    const int64_t needed = NeededFrom();
    int64_t end = writtenEnd.load(std::memory_order_relaxed);
    // The consumer ran past what was written: nothing in the ring is of use, start from it.
    if (end < needed) end = needed;
    // Slots of frames below `needed` are free; the consumer reads none of them again.
    const int64_t limit = needed + ringFrames;
    while (end < limit) {
        const int64_t at = end % clipFrames;
        const int64_t count = std::min({limit - end, static_cast<int64_t>(CHUNK_FRAMES), clipFrames - at});
        const size_t bytes = static_cast<size_t>(count * channels * sampleBytes);
        // Reads mostly follow on from the last one; seeking anyway would drop the file's buffer
        // and cost a system call per fill.
        if (at != nextFileFrame)
            file.seekg(static_cast<std::streamoff>(src.dataOffset +
                                                   static_cast<uint64_t>(at * channels * sampleBytes)));
        nextFileFrame = -1;
        file.read(reinterpret_cast<char*>(scratch.data()), static_cast<std::streamsize>(bytes));
        if (file.gcount() != static_cast<std::streamsize>(bytes))
            return Fail("ended early while streaming (frame " + std::to_string(at) + ")");
        nextFileFrame = at + count;
        // Into the ring in at most two pieces: up to its last slot, and on from its first.
        const int64_t slot = end % ringFrames;
        const int64_t before = std::min(count, ringFrames - slot);
        DecodePcmSamples(scratch.data(), src.encoding, static_cast<size_t>(before * channels),
                         ring.data() + static_cast<size_t>(slot * channels));
        DecodePcmSamples(scratch.data() + static_cast<size_t>(before * channels * sampleBytes), src.encoding,
                         static_cast<size_t>((count - before) * channels), ring.data());
        end += count;
        framesDecoded.fetch_add(count, std::memory_order_relaxed);
        // Published after the samples: the consumer never reads a frame before it is written.
        writtenEnd.store(end, std::memory_order_release);
    }
    return true;
}

AudioStreamer::~AudioStreamer() {
    StopThread();
}

void AudioStreamer::Add(std::shared_ptr<AudioStream> stream) {
    if (stream == nullptr) return;
    std::lock_guard lock(listMutex);
    // Without fills (a silent device) ended streams would pile up: they go here as well.
    std::erase_if(streams, [](const std::shared_ptr<AudioStream>& s) { return s.use_count() == 1; });
    streams.push_back(std::move(stream));
    if (background && !reader.joinable()) StartThreadLocked();
}

void AudioStreamer::Fill() {
    std::lock_guard fillLock(fillMutex);
    std::vector<std::shared_ptr<AudioStream>> work;
    {
        std::lock_guard lock(listMutex);
        // Held by no voice: the stream ended. Dropped here, so it is freed off the audio thread.
        std::erase_if(streams, [](const std::shared_ptr<AudioStream>& s) { return s.use_count() == 1; });
        work = streams;
    }
    std::vector<std::string> failures;
    // A failed stream stays listed (silent) until its voice lets go, like any other.
    for (const auto& stream : work)
        if (!stream->Failed() && !stream->Fill()) failures.push_back(stream->Error());
    if (failures.empty()) return;
    std::lock_guard lock(listMutex);
    errors.insert(errors.end(), failures.begin(), failures.end());
}

void AudioStreamer::RunInBackground(bool run) {
    if (!run) {
        StopThread();
        return;
    }
    std::lock_guard lock(listMutex);
    background = true;
    if (!streams.empty() && !reader.joinable()) StartThreadLocked();
}

void AudioStreamer::StartThreadLocked() {
    stopping = false;
    reader = std::thread([this] {
        std::unique_lock lock(listMutex);
        while (!stopping) {
            lock.unlock();
            Fill();
            lock.lock();
            wake.wait_for(lock, std::chrono::milliseconds(FILL_INTERVAL_MS), [this] { return stopping; });
        }
    });
}

void AudioStreamer::StopThread() {
    {
        std::lock_guard lock(listMutex);
        background = false;
        stopping = true;
    }
    wake.notify_all();
    if (reader.joinable()) reader.join();
}

std::vector<std::string> AudioStreamer::TakeErrors() {
    std::lock_guard lock(listMutex);
    return std::exchange(errors, {});
}

size_t AudioStreamer::Count() const {
    std::lock_guard lock(listMutex);
    return streams.size();
}
