/*
 * Picks the platform at compile time and lets tests replace it at run time. Kind and IsEditor read
 * the same optional override, so a test sets both together and ResetForTest drops both. Without an
 * override the platform comes from the compiler's target macros and the editor flag is false.
 */
#include "platform/device/platform_info.h"

#include <optional>
#include <string>

#include "platform/device/debug_log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace {
constexpr PlatformKind BuildPlatform() {
#if defined(__ANDROID__)
    return PlatformKind::Android;
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
    return PlatformKind::Ios;
#else
    return PlatformKind::MacOs;
#endif
#elif defined(_WIN32)
    return PlatformKind::Windows;
#else
    // A fallback, not a test for Linux: a target that matches none of the branches above also
    // lands here.
    return PlatformKind::Linux;
#endif
}

struct Override {
    PlatformKind kind;
    bool editor;
};
std::optional<Override>& TestOverride() {
    static std::optional<Override> value;
    return value;
}
}  // namespace

PlatformKind PlatformInfo::Kind() {
    const auto& o = TestOverride();
    return o ? o->kind : BuildPlatform();
}

bool PlatformInfo::IsEditor() {
    const auto& o = TestOverride();
    return o && o->editor;
}

void PlatformInfo::SetForTest(PlatformKind kind, bool editor) {
    if (editor && (kind == PlatformKind::Android || kind == PlatformKind::Ios)) {
        DebugLog::Warning(std::string("PlatformInfo: the authoring tool does not run on ") + Name(kind) +
                          "; editor flag ignored");
        // Only the flag is dropped; the override is still installed. SetForTest(Ios, true) leaves
        // Kind at Ios and IsEditor false.
        editor = false;
    }
    TestOverride() = Override{kind, editor};
}

void PlatformInfo::ResetForTest() {
    TestOverride().reset();
}

const char* PlatformInfo::Name(PlatformKind kind) {
    switch (kind) {
        case PlatformKind::Android:
            return "Android";
        case PlatformKind::Ios:
            return "Ios";
        case PlatformKind::Windows:
            return "Windows";
        case PlatformKind::MacOs:
            return "MacOs";
        case PlatformKind::Linux:
            return "Linux";
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Leaving out a
    // default case lets compilers warn when a new enumerator is not handled.
    return "Unknown";
}
