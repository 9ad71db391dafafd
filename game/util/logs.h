#pragma once
// Two levels over the debug log: D for developer detail (only while DEBUG), I for always.

#include <string_view>

class Logs {
  public:
    Logs() = delete;

    /// Set by the game manager when the game runs inside the authoring tool; false again when
    /// an engine starts or ends.
    static bool DEBUG;

    /// Writes `message` to the debug log only while DEBUG is true.
    static void D(std::string_view message);
    /// Writes `message` to the debug log.
    static void I(std::string_view message);
};
