// The store under real processes: a writer killed at any moment keeps every write it reported,
// and two copies of the game started together never take each other's file.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/store/sqlite_store.h"
#include "store_test_files.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A writer that counts up from start, reporting each value through the pipe once the store
// accepted it, until it is killed.
[[noreturn]] void RunWriter(const fs::path& file, int32_t start, int ackFd) {
    DebugLog::SetQuiet(true);
    auto store = SqliteStore::Open(file);
    if (store == nullptr) _exit(2);
    for (int32_t v = start; v < start + 100'000; ++v) {
        if (!store->WriteInt("counter", v) || !store->WriteText("note", std::to_string(v))) _exit(3);
        if (::write(ackFd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
    }
    _exit(0);
}

TEST(StoreUnderKill, EveryAcknowledgedWriteSurvivesAKillAtAnyMoment) {
    TempDir dir;
    const fs::path file = dir / "player.db";
    std::mt19937 rng(20261223);
    int32_t next = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        int ack[2];
        ASSERT_EQ(::pipe(ack), 0);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            ::close(ack[0]);
            RunWriter(file, next, ack[1]);
        }
        ::close(ack[1]);
        // Kill while it opens (no acknowledgement awaited) or after a few writes, at a moment
        // spread further by a short spin.
        const int waitFor = static_cast<int>(rng() % 10);
        int32_t acknowledged = next - 1;
        int32_t value = 0;
        for (int i = 0; i < waitFor && ReadAck(ack[0], value); ++i) acknowledged = value;
        volatile unsigned spin = 0;
        for (unsigned i = rng() % 50'000; i > 0; --i) spin = spin + i;
        ::kill(writer, SIGKILL);
        while (ReadAck(ack[0], value)) acknowledged = value;  // written before it died: reported too
        ::close(ack[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

        ScopedLogCapture log;
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        const int32_t counter = store->ReadInt("counter", -1);
        ASSERT_GE(counter, acknowledged);
        // Each write is whole: the note is the counter's, or the one before it.
        if (counter >= 0) {
            ASSERT_THAT(store->ReadText("note"),
                        testing::AnyOf(std::to_string(counter), std::to_string(counter - 1)));
        }
        ASSERT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
        next = counter + 1;
    }
    EXPECT_GT(next, 300) << "too few writes were made to test anything";
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.corrupt"), testing::IsEmpty());
    EXPECT_THAT(FilesStartingWith(dir.Path(), "player.db.foreign"), testing::IsEmpty());
}

TEST(StoreUnderKill, TwoCopiesStartedTogetherOnADamagedFileNeverMoveEachOthersStore) {
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        TempDir dir;
        const fs::path file = dir / "player.db";
        WriteBytes(file, "damaged");
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t copies[2];
        for (int k = 0; k < 2; ++k) {
            copies[k] = ::fork();
            ASSERT_GE(copies[k], 0);
            if (copies[k] == 0) {
                DebugLog::SetQuiet(true);
                ::close(go[1]);
                char byte;
                (void)!::read(go[0], &byte, 1);  // both start when the pipe closes
                bool saved = false;
                {
                    auto store = SqliteStore::Open(file);
                    saved = store != nullptr && store->WriteInt("copy", k + 1);
                }
                _exit(saved ? 0 : 1);
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        bool saved[2];
        for (int k = 0; k < 2; ++k) {
            int status = 0;
            ASSERT_EQ(::waitpid(copies[k], &status, 0), copies[k]);
            saved[k] = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        // The damaged file went aside once, as it was, and the one store left holds a copy's
        // write: no store was moved aside from under the copy writing to it.
        const auto aside = FilesStartingWith(dir.Path(), "player.db.corrupt");
        ASSERT_EQ(aside.size(), 1u) << testing::PrintToString(aside);
        EXPECT_EQ(ReadBytes(dir / aside[0]), "damaged");
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        const int32_t copy = store->ReadInt("copy");
        ASSERT_TRUE(copy == 1 || copy == 2) << copy;
        EXPECT_TRUE(saved[copy - 1]);
    }
}

}  // namespace
