#pragma once
// Pictures of the game as PNG files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

/// Writes width x height RGBA pixels (top row first) as a PNG at path, through a temporary file
/// beside it so a failed write leaves no half file. False with error (one line) on failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

/// "screenshot (WxH) N.png" in folder with the first N from 1 not yet taken.
std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder, int width, int height);
