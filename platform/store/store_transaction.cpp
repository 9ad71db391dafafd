/*
 * Keeps one level per open transaction on a stack in the store, with each StoreTransaction
 * remembering the index of its own. The constructor pushes a level once the store has begun it,
 * NoteFailedWrite marks the open levels, and Commit or Rollback pops the level and has the store
 * keep or undo its writes. Levels still open inside the one being ended are undone first, newest
 * to oldest.
 */
#include "platform/store/store_transaction.h"

#include <string>

#include "platform/device/debug_log.h"

bool KeyValueStore::BeginLevel(int) {
    DebugLog::Error("store: this store keeps no transactions; nothing was written");
    return false;
}

bool KeyValueStore::CommitLevel(int) {
    return false;
}

void KeyValueStore::RollbackLevel(int) {}

void KeyValueStore::NoteFailedWrite() {
    // Outer levels are marked too, so their Commit fails even when the inner transaction that held
    // the failed write was rolled back.
    for (Level& level : levels) level.failed = true;
}

StoreTransaction::StoreTransaction(KeyValueStore& store) : store(store) {
    const int next = store.TransactionDepth();
    // On refusal depth stays -1 and open stays false, so Commit returns false and the destructor's
    // Rollback does nothing.
    if (!store.BeginLevel(next)) return;
    store.levels.push_back({this});
    depth = next;
    open = true;
}

StoreTransaction::~StoreTransaction() {
    Rollback();
}

bool StoreTransaction::EndInnerLevels(const char* doing) {
    if (store.TransactionDepth() == depth + 1) return true;
    DebugLog::Error(std::string("store: ") + doing + " a transaction while " +
                    std::to_string(store.TransactionDepth() - depth - 1) +
                    " begun inside it are open; their writes are undone");
    // Ending depth 0 with three levels open undoes level 2, then level 1, and leaves level 0 to
    // the caller.
    while (store.TransactionDepth() > depth + 1) {
        const int inner = store.TransactionDepth() - 1;
        store.RollbackLevel(inner);
        // The inner transaction's object still exists; it finds itself ended.
        auto* owner = static_cast<StoreTransaction*>(const_cast<void*>(store.levels.back().owner));
        owner->open = false;
        store.levels.pop_back();
    }
    return false;
}

bool StoreTransaction::Commit() {
    if (!open) return false;
    const bool innerWereClosed = EndInnerLevels("committing");
    open = false;
    const bool failed = store.levels.back().failed;
    store.levels.pop_back();
    if (!innerWereClosed || failed) {
        if (failed)
            DebugLog::Error(
                "store: a write inside a transaction failed; the transaction's writes are undone");
        store.RollbackLevel(depth);
        return false;
    }
    if (!store.CommitLevel(depth)) {
        // What could not be kept is gone from the levels around it too.
        for (auto& level : store.levels) level.failed = true;
        return false;
    }
    return true;
}

void StoreTransaction::Rollback() {
    if (!open) return;
    EndInnerLevels("undoing");
    open = false;
    store.levels.pop_back();
    store.RollbackLevel(depth);
}
