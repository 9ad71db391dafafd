#pragma once
// Sums of counters that may have been stored by anyone: at the ends of the type they stop there
// instead of wrapping to the other end.

#include <concepts>
#include <limits>

/// a + b, held at the type's smallest or largest value when the true sum lies beyond it.
template <std::signed_integral T>
constexpr T SaturatingAdd(T a, T b) {
    T sum{};
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}
