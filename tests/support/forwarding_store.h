#pragma once
// A store that forwards values to a memory store and keeps no transactions, as a test double or
// a store of another kind may: what must work without transactions is tested against it.

#include <string>
#include <string_view>

#include "platform/store/memory_store.h"

struct ForwardingStore : KeyValueStore {
    MemoryStore inner;
    int32_t ReadInt(std::string_view k, int32_t d) override { return inner.ReadInt(k, d); }
    bool WriteInt(std::string_view k, int32_t v) override { return inner.WriteInt(k, v); }
    float ReadFloat(std::string_view k, float d) override { return inner.ReadFloat(k, d); }
    bool WriteFloat(std::string_view k, float v) override { return inner.WriteFloat(k, v); }
    std::string ReadText(std::string_view k, std::string_view d) override { return inner.ReadText(k, d); }
    bool WriteText(std::string_view k, std::string_view v) override { return inner.WriteText(k, v); }
    bool Has(std::string_view k) override { return inner.Has(k); }
    bool Erase(std::string_view k) override { return inner.Erase(k); }
    bool EraseAll() override { return inner.EraseAll(); }
    bool Flush() override { return true; }
};
