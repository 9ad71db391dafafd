#pragma once
// Screen classes by width-to-height ratio of the portrait view.

enum class AspectRatio {
    RATIO_9_16 = 0,
    RATIO_3_5 = 1,
    RATIO_3_4 = 2,
    RATIO_2_3 = 3,
    RATIO_5_8 = 4,
    RATIO_2_2 = 5,
    RATIO_19x5_9 = 6,
    RATIO_IPADPRO11 = 7,
    RATIO_20_9 = 8,
};

/// The enumerator's name ("RATIO_9_16"); "" for a value outside the enumeration. The name is
/// also the text of the value as a key of a persisted dynamic property.
constexpr const char* ToString(AspectRatio ratio) {
    switch (ratio) {
        case AspectRatio::RATIO_9_16:
            return "RATIO_9_16";
        case AspectRatio::RATIO_3_5:
            return "RATIO_3_5";
        case AspectRatio::RATIO_3_4:
            return "RATIO_3_4";
        case AspectRatio::RATIO_2_3:
            return "RATIO_2_3";
        case AspectRatio::RATIO_5_8:
            return "RATIO_5_8";
        case AspectRatio::RATIO_2_2:
            return "RATIO_2_2";
        case AspectRatio::RATIO_19x5_9:
            return "RATIO_19x5_9";
        case AspectRatio::RATIO_IPADPRO11:
            return "RATIO_IPADPRO11";
        case AspectRatio::RATIO_20_9:
            return "RATIO_20_9";
    }
    return "";
}
