/*
 * Sets up and tears down the process-wide state that the service tests share. The constructor
 * empties the resource registry, points it at a temporary folder and resets audio, haptics and
 * logging, and then builds the engine. The destructor drops the engine first and then puts the
 * content root back. In between, tests write clips into the folder and step game time by frames.
 */
#pragma once
// A fresh engine, player store, silent sound system, haptics record and resource registry per
// test, with a private content folder that holds only the clips a test writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/device/haptics.h"
#include "platform/engine/engine.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "support/temp_dir.h"

class ServicesTest : public ::testing::Test {
  protected:
    // The old root is read here, before the body replaces it, so that the destructor can restore
    // it.
    ServicesTest() : previousRoot(Resources::ContentRoot()) {
        Resources::Clear();
        Resources::SetContentRoot(content.Path());
        AudioSystem::Install(nullptr);
        Haptics::ClearRecord();
        Haptics::SetSupportsContinuousForTest(std::nullopt);
        DebugLog::SetEchoToStderr(false);
        engine = std::make_unique<Engine>();
    }
    ~ServicesTest() override {
        engine.reset();
        Resources::Clear();
        Resources::SetContentRoot(previousRoot);
        Haptics::ClearRecord();
    }

    Scene& ActiveScene() { return engine->Scenes().Active(); }
    SilentAudioDevice& Sound() { return *AudioSystem::Current().Silent(); }

    /// Writes a silent 16-bit mono clip of `seconds` at <content>/<path>.wav.
    void WriteClip(const std::string& path, float seconds) {
        constexpr uint32_t RATE = 8000;
        // Adding 0.5 rounds to the nearest frame: 0.0001 s is 0.8 frames, and 1.3 is cut to 1
        // instead of 0.
        const uint32_t frames = static_cast<uint32_t>(seconds * RATE + 0.5f);
        std::vector<uint8_t> bytes;
        // Appends the low n bytes of v, lowest first, as WAV requires: put(8000, 4) adds 40 1F 00
        // 00 in hex.
        auto put = [&](uint32_t v, int n) {
            for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
        };
        auto text = [&](const char* s) { bytes.insert(bytes.end(), s, s + 4); };
        text("RIFF");
        // The RIFF size leaves out its own 8-byte chunk header: 36 further header bytes plus 2 per
        // frame, so 4036 for 2000 frames.
        put(36 + frames * 2, 4);
        text("WAVE");
        text("fmt ");
        put(16, 4);
        put(1, 2);  // integer PCM
        put(1, 2);  // mono
        put(RATE, 4);
        put(RATE * 2, 4);
        put(2, 2);
        put(16, 2);
        text("data");
        put(frames * 2, 4);
        // Zero is silence in signed 16-bit samples, so growing the buffer writes the whole clip.
        bytes.resize(bytes.size() + frames * 2, 0);
        const std::filesystem::path file = content / (path + ".wav");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    /// Runs headless frames until the game time reached `seconds`.
    void RunUntilGameTime(double seconds) {
        // The argument is a point in game time, not a length: 0.45 followed by 0.55 runs about 0.1
        // s more.
        engine->RunUntil([&] { return Time::GameTimePrecise() >= seconds; }, 100000);
    }

    // Declared before the engine, so the store and the folder are built first and outlive it.
    ScopedPlayerStore store;
    TempDir content;
    std::filesystem::path previousRoot;
    std::unique_ptr<Engine> engine;
};
