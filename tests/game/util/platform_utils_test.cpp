/*
 * Checks how the platform and screen-shape questions are answered by replacing the state behind
 * them. That state is static and outlives a test, so the fixtures put it back in their
 * destructors, which run even when an assertion fails. Platform answers are compared as a whole
 * set, so a wrong extra yes fails as surely as a missing one. The aspect ratio is classified from
 * a view set through ScreenUtils, and the log switch is tested on captured lines.
 */
#include "game/util/platform_utils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/util/logs.h"
#include "game/util/screen_utils.h"
#include "game/util/transform_utils.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"

namespace {

struct PlatformUtilsTest : ::testing::Test {
    ~PlatformUtilsTest() override { PlatformInfo::ResetForTest(); }
};

// Aggregate order matters: Ask() and the tables fill these fields by position, so a new or moved
// field means changing them too.
struct Answers {
    bool android, apple, windows, mac, editor, desktop;
    bool operator==(const Answers&) const = default;
};
Answers Ask() {
    return {PlatformUtils::isAndroid(),        PlatformUtils::isApple(),
            PlatformUtils::isWindows(),        PlatformUtils::isMac(),
            PlatformUtils::IsEditorPlatform(), PlatformUtils::isDesktopPlatform()};
}

TEST_F(PlatformUtilsTest, ALinuxDesktopIsADesktopAndNothingElse) {
    // No override is set yet, so this relies on PlatformInfo reporting a Linux desktop by default.
    EXPECT_EQ(Ask(), (Answers{false, false, false, false, false, true}));
    EXPECT_TRUE(PlatformUtils::isLinux());
    PlatformInfo::SetForTest(PlatformKind::Linux, true);  // no authoring tool counts on Linux
    EXPECT_FALSE(PlatformUtils::IsEditorPlatform());
}

TEST_F(PlatformUtilsTest, EachPlatformAnswersTruthfully) {
    struct Case {
        PlatformKind kind;
        bool editor;
        Answers expected;
    };
    const Case cases[] = {
        {PlatformKind::Android, false, {true, false, false, false, false, false}},
        {PlatformKind::Ios, false, {false, true, false, false, false, false}},
        {PlatformKind::Windows, false, {false, false, true, false, false, true}},
        {PlatformKind::Windows, true, {false, false, true, false, true, true}},
        {PlatformKind::MacOs, false, {false, false, false, true, false, true}},
        {PlatformKind::MacOs, true, {false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        PlatformInfo::SetForTest(c.kind, c.editor);
        EXPECT_EQ(Ask(), c.expected) << PlatformInfo::Name(c.kind) << (c.editor ? " editor" : "");
        EXPECT_FALSE(PlatformUtils::isLinux());
    }
}

struct AspectRatioTest : ::testing::Test {
    ~AspectRatioTest() override {
        ScreenUtils::orthographicSize = 0;
        ScreenUtils::aspect = 0;
    }
    // A view whose height / width is r.
    static void View(float r) {
        ScreenUtils::orthographicSize = 5;
        ScreenUtils::aspect = 1.0f / r;
    }
};

// 1.775 is 0.003 from 16/9 and matches; 1.8 is 0.022 away, fits no row and falls back to
// RATIO_2_2, as 1.0 does.
TEST_F(AspectRatioTest, ClassifiesByTheFirstRowWithinOneHundredth) {
    struct Case {
        float r;
        AspectRatio expected;
    };
    const Case cases[] = {
        {16.0f / 9.0f, AspectRatio::RATIO_9_16}, {1.775f, AspectRatio::RATIO_9_16},
        {1.8f, AspectRatio::RATIO_2_2},          {5.0f / 3.0f, AspectRatio::RATIO_3_5},
        {4.0f / 3.0f, AspectRatio::RATIO_3_4},   {1.5f, AspectRatio::RATIO_2_3},
        {1.6f, AspectRatio::RATIO_5_8},          {2.165f, AspectRatio::RATIO_19x5_9},
        {1.43f, AspectRatio::RATIO_IPADPRO11},   {20.0f / 9.0f, AspectRatio::RATIO_20_9},
        {1.0f, AspectRatio::RATIO_2_2},
    };
    for (const Case& c : cases) {
        View(c.r);
        EXPECT_EQ(PlatformUtils::GetAspectRatio(), c.expected) << c.r << " -> " << ToString(c.expected);
    }
}

TEST_F(AspectRatioTest, NoCapturedViewIsNotANumberAndClassifiesAsTwoByTwo) {
    ScreenUtils::orthographicSize = 0;
    ScreenUtils::aspect = 0;
    // Height and width are both 0, and 0/0 is NaN. Comparisons with NaN are false, so no row can
    // match and the fallback is returned.
    EXPECT_TRUE(std::isnan(TransformUtils::ScreenHeight() / TransformUtils::ScreenWidth()));
    EXPECT_EQ(PlatformUtils::GetAspectRatio(), AspectRatio::RATIO_2_2);
}

TEST(Logs, DebugLinesOnlyWhileDebugInfoAlways) {
    ScopedLogCapture log;
    Logs::DEBUG = false;
    Logs::D("hidden detail");
    Logs::I("always shown");
    Logs::DEBUG = true;
    Logs::D("shown detail");
    // The switch is static, so it is turned off again for whatever test runs next.
    Logs::DEBUG = false;
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"always shown", "shown detail"}));
}

}  // namespace
