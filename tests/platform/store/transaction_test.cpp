// Transactions: several writes kept together or not at all, on every backend, under a failed
// write, and under a process killed in the middle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "platform/device/debug_log.h"
#include "platform/store/memory_store.h"
#include "platform/store/sqlite_store.h"
#include "platform/store/store_transaction.h"
#include "store_test_files.h"
#include "support/forwarding_store.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks that writes made inside a StoreTransaction are kept together or undone together. The
// typed tests fill a store with known values, change them inside transactions that end in
// different ways, and reopen the store to see what was really kept. Further tests make a write
// fail, through a store that refuses one key or a file size limit. The last ones fork a buyer that
// commits numbered purchases, kill it, and compare what the store holds with what the buyer
// reported through a pipe.
struct MemoryBackend {
    std::unique_ptr<KeyValueStore> Make() { return std::make_unique<MemoryStore>(); }
    // A memory store has no file to come back from, so the same object is handed on with its
    // contents.
    std::unique_ptr<KeyValueStore> Reopen(std::unique_ptr<KeyValueStore> store) { return store; }
};

struct SqliteBackend {
    TempDir dir;
    std::unique_ptr<KeyValueStore> Make() { return SqliteStore::Open(dir / "player.db"); }
    std::unique_ptr<KeyValueStore> Reopen(std::unique_ptr<KeyValueStore> store) {
        // Closes the old store first: while it is open it holds the file for itself, and a second
        // Open would return null.
        store.reset();
        return Make();
    }
};

template <class Backend>
class Transaction : public testing::Test {
  protected:
    void SetUp() override {
        store = backend.Make();
        ASSERT_NE(store, nullptr);
        // What was there before any transaction.
        store->WriteInt("keys", 3);
        store->WriteText("currency_main", "1000");
        store->WriteFloat("volume", 0.5f);
    }
    void Reopen() {
        // The store is moved out and replaced, so a reference taken before this call may dangle.
        // For SQLite, later reads show what reached the file.
        store = backend.Reopen(std::move(store));
        ASSERT_NE(store, nullptr);
    }
    void ExpectUntouched() {
        EXPECT_EQ(store->ReadInt("keys"), 3);
        EXPECT_EQ(store->ReadText("currency_main"), "1000");
        EXPECT_EQ(store->ReadFloat("volume"), 0.5f);
        EXPECT_FALSE(store->Has("skin_unlocked_PLAYER_HELMET4"));
        // Depth 0 shows that no transaction was left open, which equal values alone would not
        // reveal.
        EXPECT_EQ(store->TransactionDepth(), 0);
    }
    // A purchase: every kind of write, an overwrite, a new key, a delete.
    void WriteAPurchase() {
        store->WriteText("currency_main", "0");
        store->WriteInt("skin_unlocked_PLAYER_HELMET4", 1);
        store->WriteFloat("volume", 1.0f);
        store->Erase("keys");
    }
    // Declared before the store so that it outlives it: the folder is still there when the store
    // closes its file.
    Backend backend;
    std::unique_ptr<KeyValueStore> store;
};

using Backends = testing::Types<MemoryBackend, SqliteBackend>;
TYPED_TEST_SUITE(Transaction, Backends);

TYPED_TEST(Transaction, ACommitKeepsEveryWriteAndReadsInsideSeeThem) {
    {
        StoreTransaction transaction(*this->store);
        ASSERT_TRUE(transaction.Began());
        this->WriteAPurchase();
        EXPECT_EQ(this->store->ReadText("currency_main"), "0");
        EXPECT_FALSE(this->store->Has("keys"));
        EXPECT_EQ(this->store->TransactionDepth(), 1);
        // Commits while still in scope, so the destructor that follows finds a closed transaction
        // and has nothing to undo.
        EXPECT_TRUE(transaction.Commit());
        EXPECT_FALSE(transaction.IsOpen());
        EXPECT_FALSE(transaction.Commit()) << "a second commit keeps nothing more";
    }
    this->Reopen();
    EXPECT_EQ(this->store->ReadText("currency_main"), "0");
    EXPECT_EQ(this->store->ReadInt("skin_unlocked_PLAYER_HELMET4"), 1);
    EXPECT_EQ(this->store->ReadFloat("volume"), 1.0f);
    EXPECT_FALSE(this->store->Has("keys"));
}

TYPED_TEST(Transaction, LeavingWithoutACommitUndoesEveryWrite) {
    // The lambda ends with its transaction open, so the destructor has to do the undoing.
    const auto earlyReturn = [&] {
        StoreTransaction transaction(*this->store);
        this->WriteAPurchase();
        // Even a wipe of the whole store, including keys written before the transaction, has to be
        // undone.
        this->store->EraseAll();
    };
    earlyReturn();
    this->ExpectUntouched();
    try {
        StoreTransaction transaction(*this->store);
        this->WriteAPurchase();
        // Unwinding destroys the transaction before the handler runs, so the writes are already
        // undone when they are checked.
        throw std::runtime_error("in the middle");
    } catch (const std::runtime_error&) {
    }
    this->ExpectUntouched();
    {
        StoreTransaction transaction(*this->store);
        this->WriteAPurchase();
        transaction.Rollback();
        EXPECT_FALSE(transaction.Commit());
    }
    // One reopen covers the three endings above: had any of them leaked a write to the file, it
    // would show here.
    this->Reopen();
    this->ExpectUntouched();
}

TYPED_TEST(Transaction, AnInnerTransactionIsUndoneAloneAndKeptOnlyWithTheOuterOne) {
    {
        StoreTransaction outer(*this->store);
        this->store->WriteText("currency_main", "0");
        {
            // Begun on the same store while the outer one is open, so it nests, and the depth goes
            // from 1 to 2.
            StoreTransaction inner(*this->store);
            ASSERT_TRUE(inner.Began());
            EXPECT_EQ(this->store->TransactionDepth(), 2);
            this->store->WriteInt("skin_unlocked_PLAYER_HELMET4", 1);
        }  // undone alone
        EXPECT_FALSE(this->store->Has("skin_unlocked_PLAYER_HELMET4"));
        // The outer transaction's own write must outlast the undoing of the inner one.
        EXPECT_EQ(this->store->ReadText("currency_main"), "0");
        {
            StoreTransaction inner(*this->store);
            this->store->WriteInt("keys", 0);
            EXPECT_TRUE(inner.Commit());
        }
        // Reads inside the outer transaction see the inner commit, though it is not final yet:
        // keys goes from 3 to 0 here and is 3 again once the outer one is undone.
        EXPECT_EQ(this->store->ReadInt("keys"), 0);
        // The outer one ends undone: so does what the inner one committed.
    }
    this->ExpectUntouched();
    {
        StoreTransaction outer(*this->store);
        StoreTransaction inner(*this->store);
        this->store->WriteInt("keys", 9);
        // Inner before outer: the next test shows that an outer commit fails while an inner one is
        // open.
        EXPECT_TRUE(inner.Commit());
        EXPECT_TRUE(outer.Commit());
    }
    this->Reopen();
    EXPECT_EQ(this->store->ReadInt("keys"), 9);
}

TYPED_TEST(Transaction, EndingTheOuterOneWhileAnInnerOneIsOpenKeepsNothing) {
    ScopedLogCapture log;
    {
        StoreTransaction outer(*this->store);
        this->store->WriteText("currency_main", "0");
        StoreTransaction inner(*this->store);
        this->store->WriteInt("skin_unlocked_PLAYER_HELMET4", 1);
        // The failed commit also ends both transactions and undoes their writes, which is why the
        // inner one is closed afterwards and cannot commit.
        EXPECT_FALSE(outer.Commit());
        EXPECT_FALSE(inner.IsOpen());
        EXPECT_FALSE(inner.Commit());
    }
    this->ExpectUntouched();
    EXPECT_THAT(log.Lines(), testing::Contains(testing::HasSubstr("1 begun inside it are open")));
}

// A memory store whose writes of one key fail, as a backend's do on a full disk.
class RefusingStore : public MemoryStore {
  public:
    bool WriteInt(std::string_view key, int32_t value) override {
        if (key != "refused") return MemoryStore::WriteInt(key, value);
        // Tells the open transactions that a write was lost. The test ignores the false returned
        // below, yet its commits must still fail.
        NoteFailedWrite();
        return false;
    }
};

TEST(TransactionFailure, AFailedWriteInsideFailsTheCommitAndUndoesTheOthers) {
    RefusingStore store;
    store.WriteInt("keys", 3);
    {
        StoreTransaction outer(store);
        {
            StoreTransaction inner(store);
            store.WriteInt("keys", 0);
            store.WriteInt("refused", 1);
            ScopedLogCapture log;
            // The failed commit undoes the inner writes, so keys goes 3, 0 and back to 3, although
            // writing keys itself succeeded.
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_EQ(store.ReadInt("keys"), 3);
        // The outer transaction lost that write too: it cannot commit either.
        ScopedLogCapture log;
        EXPECT_FALSE(outer.Commit());
    }
    EXPECT_EQ(store.ReadInt("keys"), 3);
    // Begun after both failed transactions ended, so their failure must not carry over to it.
    StoreTransaction later(store);
    store.WriteInt("keys", 1);
    EXPECT_TRUE(later.Commit()) << "a failure belongs to the transactions it happened in";
}

TEST(TransactionFailure, AStoreWithoutTransactionsRefusesToBeginOne) {
    ForwardingStore store;
    ScopedLogCapture log;
    StoreTransaction transaction(store);
    EXPECT_FALSE(transaction.Began());
    // Writes to such a store could not be undone, so the commit must not claim that they were kept
    // together.
    EXPECT_FALSE(transaction.Commit());
    EXPECT_EQ(store.TransactionDepth(), 0);
    EXPECT_THAT(log.Lines(), testing::Contains(testing::HasSubstr("keeps no transactions")));
}

TEST(SqliteTransaction, AFlushInsideWaitsForTheCommitThenTheFileAloneHoldsIt) {
    TempDir dir;
    auto store = SqliteStore::Open(dir / "player.db");
    ASSERT_NE(store, nullptr);
    {
        StoreTransaction transaction(*store);
        store->WriteText("currency_main", "250");
        store->WriteInt("skin_unlocked_PLAYER_HELMET2", 1);
        // Nothing can be final before the commit, yet the flush reports success; the copy below is
        // taken after the commit for that reason.
        EXPECT_TRUE(store->Flush());
        EXPECT_TRUE(transaction.Commit());
    }
    TempDir elsewhere;
    // Copies the main file without its log while the store is still open, so closing cannot be
    // what moved the writes into it.
    fs::copy_file(dir / "player.db", elsewhere / "player.db");
    auto copy = SqliteStore::Open(elsewhere / "player.db");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ReadText("currency_main"), "250");
    EXPECT_EQ(copy->ReadInt("skin_unlocked_PLAYER_HELMET2"), 1);
}

// Runs in a child process: the file size limit must not outlive the test.
int TransactionBeyondAFullDisk(const fs::path& file) {
    auto store = SqliteStore::Open(file);
    if (store == nullptr || !store->WriteText("name", "before") || !store->WriteInt("keys", 3)) return 1;
    // By default this signal ends the process; ignored, it lets the oversized write fail with an
    // error that the store can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is the file's present size, so existing pages can still be rewritten but the file
    // cannot grow.
    const auto size = static_cast<rlim_t>(fs::file_size(file));
    const rlimit limit{size, size};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    {
        StoreTransaction transaction(*store);
        if (!transaction.Began()) return 3;
        store->WriteInt("keys", 0);
        // The write fails here or, held in memory until then, at the commit.
        store->WriteText("name", std::string(256 * 1024, 'x'));
        // A write that may succeed after the failed one must not rescue the commit. In all, keys
        // goes 3, 0, 1 and has to read 3 again.
        store->WriteInt("keys", 1);
        if (transaction.Commit()) return 5;
    }
    if (store->ReadText("name") != "before") return 6;
    return store->ReadInt("keys") == 3 ? 0 : 7;
}

TEST(SqliteTransactionDeathTest, AFullDiskInTheMiddleKeepsNoneOfTheTransaction) {
    TempDir dir;
    // Either message is accepted because the failure may surface at the large write or at the
    // commit.
    EXPECT_EXIT(_exit(TransactionBeyondAFullDisk(dir / "player.db")), testing::ExitedWithCode(0),
                "could not (save \"name\"|commit a transaction) in .*player.db");
}

// A buyer that pays, unlocks and selects in one transaction per value from start on, reporting
// each value through the pipe once its commit returned, until it is killed. With stopInside it
// reports a value once its writes are made and then waits, uncommitted, to be killed.
[[noreturn]] void RunBuyer(const fs::path& file, int32_t start, int ackFd, bool stopInside) {
    DebugLog::SetQuiet(true);
    auto store = SqliteStore::Open(file);
    if (store == nullptr) _exit(2);
    // Far more rounds than the parent waits for, so the kill arrives while the buyer is still
    // working.
    for (int32_t v = start; v < start + 100'000; ++v) {
        StoreTransaction transaction(*store);
        if (!transaction.Began()) _exit(3);
        // The same number goes into all three keys, so a transaction kept in part would show as
        // keys that disagree.
        store->WriteText("currency_main", std::to_string(v));
        store->WriteInt("skin_unlocked_PLAYER_HELMET", v);
        store->WriteInt("skin_selected_PLAYER_HELMET", v);
        if (stopInside) {
            if (::write(ackFd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
            // pause returns after a handled signal, so the loop keeps the transaction open until
            // the kill.
            for (;;) ::pause();
        }
        // Commit comes before the report, so a number in the pipe stands for a transaction that
        // must survive the kill.
        if (!transaction.Commit()) _exit(5);
        if (::write(ackFd, &v, sizeof v) != static_cast<ssize_t>(sizeof v)) _exit(4);
    }
    _exit(0);
}

// acknowledged is the last number read from the pipe, including those left in it after the kill,
// or start - 1 if none came. signalled is false if the buyer exited by itself, for instance
// because a commit failed.
struct Killed {
    int32_t acknowledged;
    bool signalled;
};

Killed KillABuyer(const fs::path& file, int32_t start, bool stopInside, int acksToWait, unsigned spin) {
    int ack[2];
    if (::pipe(ack) != 0) return {start - 1, false};
    const pid_t buyer = ::fork();
    if (buyer == 0) {
        ::close(ack[0]);
        RunBuyer(file, start, ack[1], stopInside);
    }
    ::close(ack[1]);
    int32_t acknowledged = start - 1, value = 0;
    // Stops early at the end of the pipe, so a buyer that exits by itself does not leave the
    // parent waiting.
    for (int i = 0; i < acksToWait && ReadAck(ack[0], value); ++i) acknowledged = value;
    // volatile keeps the compiler from removing the loop, whose purpose is the time it takes.
    volatile unsigned sink = 0;
    for (unsigned i = spin; i > 0; --i) sink = sink + i;
    ::kill(buyer, SIGKILL);
    while (ReadAck(ack[0], value)) acknowledged = value;
    ::close(ack[0]);
    int status = 0;
    ::waitpid(buyer, &status, 0);
    return {acknowledged, WIFSIGNALED(status)};
}

TEST(TransactionUnderKill, AKillBeforeTheCommitKeepsNoneOfItsWrites) {
    TempDir dir;
    const fs::path file = dir / "player.db";
    {
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        store->WriteText("currency_main", "1000");
    }
    // One report and no spin: the buyer reports 7 once its three writes are made, then waits
    // uncommitted.
    const Killed killed = KillABuyer(file, 7, true, 1, 0);
    ASSERT_TRUE(killed.signalled);
    ASSERT_EQ(killed.acknowledged, 7) << "the buyer made its writes before it was killed";
    ScopedLogCapture log;
    auto store = SqliteStore::Open(file);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->ReadText("currency_main"), "1000");
    EXPECT_FALSE(store->Has("skin_unlocked_PLAYER_HELMET"));
    EXPECT_FALSE(store->Has("skin_selected_PLAYER_HELMET"));
    // Recovering from a killed run is ordinary, so the open and the reads log nothing.
    EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
}

TEST(TransactionUnderKill, AKillAtAnyMomentKeepsEachTransactionWholeAndEveryCommittedOne) {
    TempDir dir;
    const fs::path file = dir / "player.db";
    std::mt19937 rng(20261225);
    // The first number for the next buyer, so the numbers keep rising from one trial to the next.
    int32_t next = 0;
    for (int trial = 0; trial < 150; ++trial) {
        SCOPED_TRACE(trial);
        // Waits for 0 to 9 reports, then spins for a varying time, so kills land at different
        // points of a transaction, or before the first one.
        const Killed killed = KillABuyer(file, next, false, static_cast<int>(rng() % 10),
                                         static_cast<unsigned>(rng() % 50'000));
        ASSERT_TRUE(killed.signalled);
        ScopedLogCapture log;
        auto store = SqliteStore::Open(file);
        ASSERT_NE(store, nullptr);
        const int32_t unlocked = store->ReadInt("skin_unlocked_PLAYER_HELMET", -1);
        // Not an equality, because the kill can fall between a commit and its report: with 12
        // reported, the store may hold 13. If nothing was ever committed, both sides are -1.
        ASSERT_GE(unlocked, killed.acknowledged);
        ASSERT_EQ(store->ReadInt("skin_selected_PLAYER_HELMET", -1), unlocked);
        ASSERT_EQ(store->ReadText("currency_main", "-1"), std::to_string(unlocked));
        ASSERT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
        // Continues after what the store holds, not after the last report. If it holds 13, the
        // next buyer starts at 14, and its start - 1 is again the number already kept.
        next = unlocked + 1;
    }
    // Numbers run from 0 without gaps, so next equals the count of transactions kept over the 150
    // trials.
    EXPECT_GT(next, 150) << "too few transactions were made to test anything";
}

}  // namespace
