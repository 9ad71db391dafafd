#pragma once
// Several writes to a store kept together or not at all.

#include "platform/store/key_value_store.h"

/// A scope whose writes to the store are kept all together or not at all:
///
///     StoreTransaction transaction(PlayerStore::Get());
///     if (!transaction.Began()) return;           // nothing may be written
///     store.WriteInt("a", 1); store.WriteInt("b", 2);
///     if (!transaction.Commit()) ...;             // neither write is kept
///
/// Leaving the scope without Commit (an early return, an exception) undoes every write made
/// since the transaction began; so does a process killed before Commit returned. Reads inside
/// see the writes made so far. A write that fails inside makes Commit fail and undo the rest.
///
/// Transactions nest: one begun inside another can be undone alone, and what it commits is kept
/// only when the outer one commits. They end innermost first; ending an outer one while an inner
/// one is still open undoes the inner ones first (with one error line), and then commits nothing
/// and returns false. The store must outlive the transaction; main thread only.
class StoreTransaction {
  public:
    explicit StoreTransaction(KeyValueStore& store);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    /// Whether the transaction began. When it did not (the store keeps no transactions or
    /// refused, after one error line) nothing written meanwhile is held back, so write nothing.
    bool Began() const { return depth >= 0; }
    /// Whether it began and has not ended yet.
    bool IsOpen() const { return open; }
    /// Keeps every write since the transaction began (an inner one: as part of the outer one).
    /// False when nothing was kept: it never began, ended already, a write inside failed, an
    /// inner one was still open, or the store could not commit. Either way it is over.
    bool Commit();
    /// Undoes every write since it began and ends it; nothing when it ended already.
    void Rollback();

  private:
    bool EndInnerLevels(const char* doing);

    KeyValueStore& store;
    int depth = -1;  // index of its level in the store, -1 when it never began
    bool open = false;
};
