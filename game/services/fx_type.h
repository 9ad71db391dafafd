#pragma once
// The game's sound effects, listed once. The list makes the FxType enumeration and its names,
// tells the sound generator (tools/make_sounds) which clips to synthesise, and tells the tests
// which clips must exist. The clip of each is the resource "Sounds/FX/" + its name.
//
// Standard library only: the sound generator includes it and is built before anything else.

#include <array>
#include <cstddef>
#include <string_view>

// X(NAME, value). Values run 0, 1, 2... in this order; NONE has no clip.
#define UPFLOAT_FX_TYPES(X)          \
    X(NONE, 0)                       \
    X(SAMPLE_1, 1)                   \
    X(DOUBLE_COINS, 2)               \
    X(FAIL, 3)                       \
    X(MONEY_COUNTER, 4)              \
    X(PROGRESS_TICK, 5)              \
    X(SHOP_TICK, 6)                  \
    X(SHOP_WIN, 7)                   \
    X(SKIN_UNLOCK_LEVELCOMPLETED, 8) \
    X(WHOOSH, 9)                     \
    X(WIN, 10)                       \
    X(GIFT_PROGRESS_COMPLETE, 11)    \
    X(CHEST_OPEN, 12)                \
    X(CHEST_OPEN_BIGPRIZE, 13)       \
    X(OPEN_CHEST_DIALOG, 14)         \
    X(COLLECT_COIN, 15)              \
    X(BALLOONPOP, 16)                \
    X(COLLECT, 17)                   \
    X(POP2, 18)                      \
    X(COINPICKUP, 19)                \
    X(GROUNDTOUCHSOUND, 20)          \
    X(GLASS_BREAK, 21)

/// Effect types. The clip of each is the resource "Sounds/FX/" + the enumerator's name.
enum class FxType {
#define UPFLOAT_FX_ENUMERATOR(name, value) name = value,
    UPFLOAT_FX_TYPES(UPFLOAT_FX_ENUMERATOR)
#undef UPFLOAT_FX_ENUMERATOR
};

/// The enumerators' names, indexed by value.
inline constexpr std::array FX_TYPE_NAMES = {
#define UPFLOAT_FX_NAME(name, value) std::string_view(#name),
    UPFLOAT_FX_TYPES(UPFLOAT_FX_NAME)
#undef UPFLOAT_FX_NAME
};

/// Number of FxType enumerators (NONE included); values run from 0 to FX_TYPE_COUNT - 1.
inline constexpr int FX_TYPE_COUNT = static_cast<int>(FX_TYPE_NAMES.size());

namespace fx_type_detail {
constexpr std::array FX_TYPE_VALUES = {
#define UPFLOAT_FX_VALUE(name, value) value,
    UPFLOAT_FX_TYPES(UPFLOAT_FX_VALUE)
#undef UPFLOAT_FX_VALUE
};
constexpr bool ValuesAreTheirPositions() {
    for (size_t i = 0; i < FX_TYPE_VALUES.size(); ++i)
        if (FX_TYPE_VALUES[i] != static_cast<int>(i)) return false;
    return true;
}
}  // namespace fx_type_detail
static_assert(fx_type_detail::ValuesAreTheirPositions(), "FxType values must run 0, 1, 2... in list order");
