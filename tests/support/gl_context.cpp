/*
 * Opens the shared test window on first use and remembers the outcome, failure included, for later
 * callers.
 */
#include "support/gl_context.h"

#include <cstdlib>
#include <memory>

#include "platform/window/window.h"

namespace gl_test {

std::string Problem() {
    static std::string problem = [] {
        // The final 0 keeps a driver already set in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        static std::unique_ptr<Window> window = Window::Open({"tests", {90, 160}, false, true}, error);
        return window ? std::string() : error;
    }();
    return problem;
}

bool MachineHasNoGl() {
    const char* v = std::getenv("UPFLOAT_NO_GL");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

}  // namespace gl_test
