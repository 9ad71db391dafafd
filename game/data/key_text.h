#pragma once
// The text a key object adds to a dynamic property's prefix. Integers give their decimal form,
// strings themselves, an enumeration its enumerator's name through its `ToString(E)`, and an
// empty optional nothing. Another key type is supported by declaring `ToKeyText(T)` next to
// the type (found by argument-dependent lookup).

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

template <class T>
requires std::integral<T> &&(!std::same_as<T, bool>)std::string ToKeyText(T value) {
    return std::to_string(value);
}

inline std::string ToKeyText(std::string_view text) {
    return std::string(text);
}

template <class E>
requires std::is_enum_v<E> && requires(E e) {
    { ToString(e) } -> std::convertible_to<std::string_view>;
}
std::string ToKeyText(E value) {
    return std::string(std::string_view(ToString(value)));
}

template <class T>
std::string ToKeyText(const std::optional<T>& value) {
    return value ? ToKeyText(*value) : std::string();
}
