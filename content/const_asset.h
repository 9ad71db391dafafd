#pragma once
// The authored values of the configuration asset.

#include <memory>

class Const;

/// A new configuration asset with the game's authored colours and curves. Hold it (the main
/// scene's ScriptableReferences does) and announce it with LoadedAssets::Add.
std::shared_ptr<Const> MakeConstAsset();
