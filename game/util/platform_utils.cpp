/*
 * Compares the kind the platform reports with one value per question, and builds the desktop and
 * editor answers from those single tests. The aspect ratio comes from TransformUtils instead, so
 * it depends on a view having been captured, while the platform answers do not.
 */
#include "game/util/platform_utils.h"

#include <cmath>

#include "game/util/transform_utils.h"
#include "platform/device/platform_info.h"

bool PlatformUtils::isAndroid() {
    return PlatformInfo::Kind() == PlatformKind::Android;
}
bool PlatformUtils::isApple() {
    return PlatformInfo::Kind() == PlatformKind::Ios;
}
bool PlatformUtils::isWindows() {
    return PlatformInfo::Kind() == PlatformKind::Windows;
}
bool PlatformUtils::isMac() {
    return PlatformInfo::Kind() == PlatformKind::MacOs;
}
bool PlatformUtils::isLinux() {
    return PlatformInfo::Kind() == PlatformKind::Linux;
}

bool PlatformUtils::IsEditorPlatform() {
    return PlatformInfo::IsEditor() && (isWindows() || isMac());
}

bool PlatformUtils::isDesktopPlatform() {
    return isWindows() || isMac() || isLinux();
}

AspectRatio PlatformUtils::GetAspectRatio() {
    struct Row {
        float target;
        AspectRatio ratio;
    };
    static constexpr Row kRows[] = {
        {1.77f, AspectRatio::RATIO_9_16},      {1.66f, AspectRatio::RATIO_3_5},
        {1.33f, AspectRatio::RATIO_3_4},       {1.5f, AspectRatio::RATIO_2_3},
        {1.6f, AspectRatio::RATIO_5_8},        {2.16f, AspectRatio::RATIO_19x5_9},
        {1.43f, AspectRatio::RATIO_IPADPRO11}, {2.22f, AspectRatio::RATIO_20_9},
    };
    // Not a number before a view was captured (0 / 0): no row matches.
    float r = TransformUtils::ScreenHeight() / TransformUtils::ScreenWidth();
    // The targets lie at least 0.06 apart, so a tolerance of 0.01 lets at most one row match. A
    // 1080 by 1920 view gives 1.778, within 0.008 of 1.77; a landscape view gives less than 1 and
    // matches none.
    for (const Row& row : kRows)
        if (std::fabs(row.target - r) < 0.01f) return row.ratio;
    return AspectRatio::RATIO_2_2;
}
