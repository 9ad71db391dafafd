/*
 * Encodes RGBA pixels as PNG and finds free file names. WritePng streams into a .part file beside
 * the target and renames it once complete, so a failed write leaves no half picture under the
 * final name. NextScreenshotPath creates nothing, so calling it again before a write gives the
 * same name.
 */
#include "platform/render/screenshot.h"

#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <cstdio>

namespace {

// Cannot report a short write to the encoder; the stream's error flag keeps it for the ferror
// check in WritePng.
void AppendToFile(void* context, void* data, int size) {
    auto* file = static_cast<std::FILE*>(context);
    if (size > 0) std::fwrite(data, 1, static_cast<size_t>(size), file);
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
    if (width < 1 || height < 1 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        error = "no picture to write to " + path.string();
        return false;
    }
    std::filesystem::path temporary = path;
    temporary += ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + path.string() + ": " + std::generic_category().message(errno);
        return false;
    }
    const int ok = stbi_write_png_to_func(AppendToFile, file, width, height, 4, rgba.data(), width * 4);
    const bool written = std::ferror(file) == 0;
    // Closing flushes buffered bytes, so a full disk may show only here; ferror has to come first,
    // while the stream is still open.
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!ok || !written || !closed) {
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + path.string() + ": the disk refused the picture";
        return false;
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        error = "cannot write " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::filesystem::path NextScreenshotPath(const std::filesystem::path& folder, int width, int height) {
    const std::string stem = "screenshot (" + std::to_string(width) + "x" + std::to_string(height) + ") ";
    // Takes the lowest free number: with 1 and 3 present it returns 2.
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = folder / (stem + std::to_string(n) + ".png");
        std::error_code ec;
        if (!std::filesystem::exists(candidate, ec)) return candidate;
    }
}
