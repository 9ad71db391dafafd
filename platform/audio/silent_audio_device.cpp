/*
 * Keeps the newest MAX_RECORDS sound starts; CountStarts sees only these, while totalStarts also
 * counts the ones already dropped.
 */
#include "platform/audio/audio_device.h"

#include <algorithm>

void SilentAudioDevice::NoteStart(const AudioStart& start) {
    if (starts.size() >= MAX_RECORDS) starts.pop_front();
    starts.push_back(start);
    ++totalStarts;
}

int SilentAudioDevice::CountStarts(const std::string& clip) const {
    return static_cast<int>(
        std::count_if(starts.begin(), starts.end(), [&](const AudioStart& s) { return s.clip == clip; }));
}
