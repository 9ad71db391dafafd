#pragma once
// The developer tools' switch. DebugMode is fixed for the whole run before the main scene loads
// (the --dev flag of the executable sets it); the developer keyboard shortcuts act only while it
// is true, so a player's keyboard never ends a level.

class DeveloperTools {
  public:
    DeveloperTools() = delete;
    /// Developer mode: false unless the run was started as a developer's.
    static inline bool DebugMode = false;
};
