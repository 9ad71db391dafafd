#pragma once
// Which operating system the game runs on, and whether inside the authoring tool. The answer
// comes from the compiler's target; tests pretend to be another platform with SetForTest.

enum class PlatformKind { Android, Ios, Windows, MacOs, Linux };

class PlatformInfo {
  public:
    /// The running platform (or the test override).
    static PlatformKind Kind();
    /// Whether the game runs inside the authoring tool. This build has none, so only a test
    /// override makes it true.
    static bool IsEditor();

    /// Pretends to run on `kind` until ResetForTest. The authoring tool exists only on desktops:
    /// editor together with Android or Ios is refused with a warning (editor stays false).
    static void SetForTest(PlatformKind kind, bool editor = false);
    /// Back to the real platform.
    static void ResetForTest();

    /// "Android", "Ios", "Windows", "MacOs" or "Linux".
    static const char* Name(PlatformKind kind);
};
