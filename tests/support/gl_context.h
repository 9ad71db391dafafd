#pragma once
// One hidden window with an OpenGL ES 3 context for the tests that draw, on SDL's offscreen
// driver (Mesa's software GL) unless SDL_VIDEODRIVER names another. A machine without GL says
// so with UPFLOAT_NO_GL=1: the drawing tests are then skipped with the reason; anywhere else a
// missing context fails them.

#include <string>

#include <gtest/gtest.h>

namespace gl_test {
/// Makes (once) and makes current the shared context; empty when it exists, else the reason.
std::string Problem();
/// UPFLOAT_NO_GL is set to something other than "" or "0".
bool MachineHasNoGl();
}  // namespace gl_test

#define UPFLOAT_REQUIRE_GL()                                                                  \
    do {                                                                                      \
        if (const std::string why = gl_test::Problem(); !why.empty()) {                       \
            if (gl_test::MachineHasNoGl()) GTEST_SKIP() << "UPFLOAT_NO_GL is set: " << why;   \
            FAIL() << "no GL context (set UPFLOAT_NO_GL=1 on a machine without GL): " << why; \
        }                                                                                     \
    } while (false)
