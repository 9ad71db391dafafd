#pragma once
// Authored data objects that belong to no scene (configuration assets). An asset counts as
// loaded while something holds it; FindLoaded searches the loaded ones by class.

#include <memory>
#include <vector>

#include "platform/core/lifetime.h"

class Asset : public Lifetime {
  public:
    ~Asset() override = default;
};

class LoadedAssets {
  public:
    /// Marks an asset as loaded; it stays loaded while any shared_ptr to it lives.
    static void Add(const std::shared_ptr<Asset>& asset);
    /// The first loaded asset of class T, in the order they were added, or nullptr.
    template <class T>
    static std::shared_ptr<T> FindFirst() {
        for (auto& weak : List())
            if (auto strong = weak.lock())
                if (auto t = std::dynamic_pointer_cast<T>(strong)) return t;
        return nullptr;
    }

  private:
    static std::vector<std::weak_ptr<Asset>>& List();
};
