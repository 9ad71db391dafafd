#pragma once
// A fresh folder under the system temp folder, removed with everything in it at scope end.

#include <filesystem>

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path / p; }

  private:
    std::filesystem::path path;
};
