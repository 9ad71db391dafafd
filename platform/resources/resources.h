#pragma once
// The resource registry: sound clips read from the content folder by relative path, and
// templates registered in code under a folder name. Paths use '/' and no extension
// ("Sounds/FX/COINPICKUP" is <content root>/Sounds/FX/COINPICKUP.wav).
//
// A resource path can never leave the content folder: absolute paths and ".." components are
// refused. Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/scene/template.h"

class Resources {
  public:
    /// The folder clips are read from. Initially $UPFLOAT_CONTENT_DIR when set, else the
    /// build's content folder (UPFLOAT_DEFAULT_CONTENT_DIR).
    static const std::filesystem::path& ContentRoot();
    /// Changes the content folder and empties the clip cache (templates stay).
    static void SetContentRoot(std::filesystem::path root);

    /// The clip at path ("<path>.wav", or "<path>.ogg" where there is no WAV), read once and then
    /// shared from the cache. Null when the path is refused, the file is missing or it is not a
    /// readable WAV or Ogg Vorbis file: each such request writes one
    /// log line naming the file and the fault (failures are not cached, a fixed file loads).
    static std::shared_ptr<const AudioClip> LoadClip(std::string_view path);
    /// The same clip checked as LoadClip checks it, but streamed from its file while it plays
    /// (music): no sample is read at load. An Ogg file is decoded whole instead. Cached apart
    /// from LoadClip's clips.
    static std::shared_ptr<const AudioClip> LoadStreamedClip(std::string_view path);
    /// Whether LoadClip(path) would find a file (or a cached clip), without loading or logging:
    /// for callers to whom a missing clip is normal.
    static bool HasClip(std::string_view path);

    /// Adds a template to folder, after those already there. A null template or a name already
    /// used in the folder is refused with a log line (the first one stays); returns whether it
    /// was added. The registry owns the template until Clear().
    static bool RegisterTemplate(std::string_view folder, std::unique_ptr<Template> tmpl);
    /// The templates of folder in registration order; empty for an unknown folder. Pointers
    /// stay valid until Clear().
    static std::vector<const Template*> LoadAllTemplates(std::string_view folder);
    /// The template at "<folder>/<name>", or null with a log line.
    static const Template* LoadTemplate(std::string_view path);

    /// Forgets every template and cached clip (tests); the content root stays.
    static void Clear();

    /// Whether path is a well-formed relative resource path that stays inside the content
    /// folder; when not, why is written to reason.
    static bool IsSafePath(std::string_view path, std::string* reason = nullptr);
};
