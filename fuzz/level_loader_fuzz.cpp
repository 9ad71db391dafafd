// Feeds arbitrary bytes to the level loader, as a level and as an index: it must refuse or read
// them, never crash, hang or run out of memory. Built with -DUPFLOAT_FUZZ=ON under clang.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "content/level_schema.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const LevelLoader loader(CourseSchema());
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const LevelLoad level = loader.Parse(text, "fuzz.json");
    // A load is a level or its faults, never both and never neither.
    if (level.level.has_value() == !level.errors.empty()) __builtin_trap();
    const LevelIndexLoad index = loader.ParseIndex(text, "index.json", std::nullopt);
    if (index.index.has_value() == !index.errors.empty()) __builtin_trap();
    return 0;
}
