#pragma once
// The interface's sprites: PNG files in one folder (tools/make_sprites writes them into
// <content>/Sprites at build time) and the index beside them, index.json:
//
//   {"sprites": [{"name": "panel_rounded", "size": [96, 96], "border": [32, 32, 32, 32]}, ...]}
//
// Each entry names <name>.png in the same folder (names are lower-case letters, digits and
// '_', so an index never reaches another folder); size is the image's in pixels, border the
// 9-slice borders left, bottom, right, top (optional, 0 when left out). Loading checks every
// image's header against its entry and keeps the file's bytes; the pixels are decoded only when
// asked for (Pixels), so a run that draws nothing (headless) decodes none, and the interface's
// textures hold the only lasting copy of those that are drawn.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"

struct SpriteImage {
    std::shared_ptr<const Sprite> sprite;
    /// The PNG file as read.
    std::vector<uint8_t> png;
    int width = 0;
    int height = 0;
    /// The pixels, width * height * 4 bytes, straight (not premultiplied) alpha, row 0 at the
    /// top, decoded anew on each call; empty when the file's body does not decode.
    std::vector<uint8_t> Pixels() const;
};

class SpriteAtlas {
  public:
    /// Reads the index in folder and every image it lists. A fault is one message naming the
    /// file and what is wrong; the sprite it concerns is left out (a bad index leaves them all
    /// out). Each message is also logged.
    static SpriteAtlas Load(const std::filesystem::path& folder);
    /// The atlas in <content root>/Sprites, loaded on first use (and again after the content
    /// root changed).
    static const SpriteAtlas& Shared();
    static constexpr const char* kIndexFile = "index.json";
    /// Bounds on what an index may ask for.
    static constexpr int kMaxSide = 4096;
    static constexpr std::uintmax_t kMaxIndexBytes = 1u << 20;

    /// The sprite, or null when the atlas has none of that name.
    std::shared_ptr<const Sprite> Find(std::string_view name) const;
    const SpriteImage* Image(std::string_view name) const;
    /// Names in index order.
    const std::vector<std::string>& Names() const { return names; }
    const std::vector<std::string>& Errors() const { return errors; }
    bool Ok() const { return errors.empty(); }
    const std::filesystem::path& Folder() const { return folder; }

  private:
    void Fault(std::string message);

    std::filesystem::path folder;
    std::vector<std::string> names;
    std::map<std::string, SpriteImage, std::less<>> images;
    std::vector<std::string> errors;
};
