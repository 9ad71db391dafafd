#pragma once
// A store that forwards values to a memory store and keeps no transactions, as a test double or
// a store of another kind may: what must work without transactions is tested against it.

#include <string>
#include <string_view>

#include "platform/store/memory_store.h"

struct ForwardingStore : KeyValueStore {
    MemoryStore inner;
    int32_t GetInt(std::string_view k, int32_t d) override { return inner.GetInt(k, d); }
    bool SetInt(std::string_view k, int32_t v) override { return inner.SetInt(k, v); }
    float GetFloat(std::string_view k, float d) override { return inner.GetFloat(k, d); }
    bool SetFloat(std::string_view k, float v) override { return inner.SetFloat(k, v); }
    std::string GetString(std::string_view k, std::string_view d) override { return inner.GetString(k, d); }
    bool SetString(std::string_view k, std::string_view v) override { return inner.SetString(k, v); }
    bool HasKey(std::string_view k) override { return inner.HasKey(k); }
    bool DeleteKey(std::string_view k) override { return inner.DeleteKey(k); }
    bool DeleteAll() override { return inner.DeleteAll(); }
    bool Flush() override { return true; }
};
