/*
 * Keeps one process-wide registry of sound clips and code-built templates. A clip request goes
 * through a cache lookup, a check of the path's text, the choice of a file and a loader, and only
 * a successful load enters the cache. Clips held in memory and clips streamed from disk have
 * separate caches, while both share the content root. Templates live in named folders, kept in
 * registration order and searched linearly. The state has no lock, so calls must not overlap
 * between threads.
 */
#include "platform/resources/resources.h"

#include <cstdlib>
#include <map>
#include <system_error>
#include <utility>

#include "platform/audio/vorbis_loader.h"
#include "platform/audio/wav_loader.h"
#include "platform/device/debug_log.h"

namespace {

// Templates are held by pointer, so the raw pointers handed out stay good when this vector grows
// or the folder itself is moved.
struct Folder {
    std::string name;
    std::vector<std::unique_ptr<Template>> templates;
};

// The caches are keyed by the resource path as requested, without root or extension. std::less<>
// lets them be searched with a string_view without building a string.
struct State {
    std::filesystem::path root;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips;
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> streamed;
    std::vector<Folder> folders;

    // A variable that is set but empty counts as unset, so the build's default folder is used.
    State() {
        const char* env = std::getenv("UPFLOAT_CONTENT_DIR");
        root = env != nullptr && *env != '\0' ? std::filesystem::path(env)
                                              : std::filesystem::path(UPFLOAT_DEFAULT_CONTENT_DIR);
    }
};

// Built on the first call, so code running during static initialisation can already use the
// registry; the environment is read at that moment.
State& S() {
    static State state;
    return state;
}

// Folder names are compared without a trailing '/', so "GamePoolPrefabs/" finds the folder too.
std::string_view TrimFolder(std::string_view folder) {
    while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
    return folder;
}

// The pointer holds only until a folder is added or the list is cleared, since the folders sit
// directly in a vector.
Folder* FindFolder(std::string_view folder) {
    folder = TrimFolder(folder);
    for (Folder& f : S().folders)
        if (f.name == folder) return &f;
    return nullptr;
}

}  // namespace

const std::filesystem::path& Resources::ContentRoot() {
    return S().root;
}

// Both caches are keyed by relative path, so entries from the old root would otherwise answer for
// files under the new one. Clips already handed out live on through their shared pointers.
void Resources::SetContentRoot(std::filesystem::path root) {
    State& s = S();
    s.root = std::move(root);
    s.clips.clear();
    s.streamed.clear();
}

// Judges the text alone and never touches the disk. The first rule broken decides the reason,
// which is left unwritten on success.
bool Resources::IsSafePath(std::string_view path, std::string* reason) {
    auto refuse = [&](const char* why) {
        if (reason != nullptr) *reason = why;
        return false;
    };
    if (path.empty()) return refuse("the path is empty");
    if (path.front() == '/') return refuse("absolute paths are not allowed");
    if (path.find('\0') != std::string_view::npos) return refuse("the path contains a NUL character");
    size_t start = 0;
    // Compares whole components: "a/../b" is refused at its second one, while "a..b" passes. When
    // no '/' is left, end becomes the path's size, so start ends up one past it and the loop
    // stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return refuse("'..' components are not allowed");
        start = end + 1;
    }
    if (path.back() == '/') return refuse("the path names a folder");
    return true;
}

namespace {

// The file of a clip: "<path>.wav", or else "<path>.ogg" (the browser's compressed copy); the
// WAV's name when neither is there, for the message.
std::filesystem::path ClipFile(const std::filesystem::path& root, std::string_view path) {
    // The extension is appended rather than replaced, so a dot in the name survives: "hit.2"
    // becomes "hit.2.wav".
    const std::filesystem::path wav = root / (std::string(path) + ".wav");
    // With an error code the lookup does not throw on a file system error; it just counts as no
    // file.
    std::error_code ec;
    if (std::filesystem::is_regular_file(wav, ec)) return wav;
    std::filesystem::path ogg = root / (std::string(path) + ".ogg");
    if (std::filesystem::is_regular_file(ogg, ec)) return ogg;
    return wav;
}

enum class ClipUse { InMemory, Streamed };

// Loads (or opens, to stream) the clip at path through the given cache. An Ogg file is always
// decoded whole: only a WAV's samples can be read in place while it plays.
std::shared_ptr<const AudioClip> CachedClip(
    std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>>& cache, std::string_view path,
    ClipUse use) {
    // A hit skips the path check, because only paths that passed it were ever stored.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string reason;
    if (!Resources::IsSafePath(path, &reason)) {
        DebugLog::Error("Resources: refused clip path '" + std::string(path) + "': " + reason);
        return nullptr;
    }
    const std::filesystem::path file = ClipFile(Resources::ContentRoot(), path);
    const size_t slash = path.rfind('/');
    // The clip is named after the last component: "Sounds/FX/COINPICKUP" gives "COINPICKUP".
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    WavLoadResult loaded = file.extension() == ".ogg" ? VorbisLoader::Load(file, std::move(name))
                           : use == ClipUse::Streamed ? WavLoader::Open(file, std::move(name))
                                                      : WavLoader::Load(file, std::move(name));
    if (!loaded) {
        DebugLog::Error("Resources: cannot load clip '" + std::string(path) + "': " + loaded.error);
        return nullptr;
    }
    cache.emplace(std::string(path), loaded.clip);
    return loaded.clip;
}

}  // namespace

std::shared_ptr<const AudioClip> Resources::LoadClip(std::string_view path) {
    return CachedClip(S().clips, path, ClipUse::InMemory);
}

std::shared_ptr<const AudioClip> Resources::LoadStreamedClip(std::string_view path) {
    return CachedClip(S().streamed, path, ClipUse::Streamed);
}

bool Resources::HasClip(std::string_view path) {
    State& s = S();
    // A clip in either cache is enough, even if its file has since been removed.
    if (s.clips.find(path) != s.clips.end() || s.streamed.find(path) != s.streamed.end()) return true;
    if (!IsSafePath(path)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(ClipFile(s.root, path), ec);
}

// The template is taken by value, so a refused one is destroyed on return. The null and name
// checks come before the folder is created, so failing them leaves no empty folder behind.
bool Resources::RegisterTemplate(std::string_view folder, std::unique_ptr<Template> tmpl) {
    folder = TrimFolder(folder);
    if (tmpl == nullptr) {
        DebugLog::Error("Resources: null template offered for folder '" + std::string(folder) + "'");
        return false;
    }
    // LoadTemplate splits its path at the last '/', so a name containing one could not be found
    // again.
    if (tmpl->Name().empty() || tmpl->Name().find('/') != std::string::npos) {
        DebugLog::Error("Resources: template name '" + tmpl->Name() + "' in folder '" + std::string(folder) +
                        "' must be non-empty and contain no '/'");
        return false;
    }
    Folder* f = FindFolder(folder);
    if (f == nullptr) {
        S().folders.push_back(Folder{std::string(folder), {}});
        // Fetched after the push, which may have moved every folder in the vector.
        f = &S().folders.back();
    }
    for (const auto& t : f->templates) {
        if (t->Name() == tmpl->Name()) {
            DebugLog::Error("Resources: duplicate template '" + tmpl->Name() + "' in folder '" +
                            std::string(folder) + "'; keeping the first one");
            return false;
        }
    }
    f->templates.push_back(std::move(tmpl));
    return true;
}

// The result is a snapshot: templates registered later do not appear in it.
std::vector<const Template*> Resources::LoadAllTemplates(std::string_view folder) {
    std::vector<const Template*> out;
    if (const Folder* f = FindFolder(folder))
        for (const auto& t : f->templates) out.push_back(t.get());
    return out;
}

const Template* Resources::LoadTemplate(std::string_view path) {
    // "A/B/C" looks for "C" in folder "A/B"; a path without '/' looks in the folder with the empty
    // name.
    const size_t slash = path.rfind('/');
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view{} : path.substr(0, slash);
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (const Folder* f = FindFolder(folder))
        for (const auto& t : f->templates)
            if (t->Name() == name) return t.get();
    DebugLog::Error("Resources: no template '" + std::string(path) + "'");
    return nullptr;
}

// Destroys the templates, so pointers from the load calls dangle afterwards, whereas clips still
// held elsewhere stay alive.
void Resources::Clear() {
    State& s = S();
    s.clips.clear();
    s.streamed.clear();
    s.folders.clear();
}
