/*
 * Runs the game in a desktop or browser window: it owns the window, renderer, painter and input,
 * and turns SDL events and real time into engine frames. Run repeats Step, and Step drains the
 * events, runs one engine frame, saves pictures and presents the result. Resized is the one place
 * where window size, render resolution and pointer mapping are brought into line, so it runs after
 * anything that changes one of them. The letterbox it computes is shared by event handling and
 * presenting. While paused, Step only presents, and the clock is moved on so that the absence does
 * not count as game time.
 */
#include "platform/window/game_window.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <system_error>
#include <thread>

#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/device/screen_capture.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/gl/scene_renderer.h"
#include "platform/render/screenshot.h"
#include "platform/resources/resources.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_painter.h"
#include "platform/window/dev_overlay.h"
#include "platform/window/internal/gamepads.h"

// A private PNG reader for the icon: nothing else links one in for this file (the browser
// build has no system stb library).
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace {

// The game's icon on the window, as the desktop's launcher shows it.
void ShowIcon(Window& window) {
    const std::filesystem::path file = Resources::ContentRoot() / "icons" / "upfloat-64.png";
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels gives RGBA pixels whatever the file holds; the file's own channel
    // count is ignored.
    stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (pixels == nullptr) {
        DebugLog::Warning("no window icon: " + file.string() + " cannot be read");
        return;
    }
    if (!window.SetIcon(w, h, pixels)) DebugLog::Warning("no window icon: the window refused it");
    stbi_image_free(pixels);
}

}  // namespace

GameWindow::GameWindow(Engine& engine) : engine(engine), pause([this](bool paused) { SetPaused(paused); }) {}

GameWindow::~GameWindow() {
    // The handler holds a bare pointer to this window, so it goes before anything it would use is
    // torn down.
    Screen::SetResolutionHandler({});
    // The renderer's GL objects go while the context (owned by the window) still exists.
    if (overlay) {
        // The two callbacks capture this and exist only if the overlay was installed, hence the
        // check on overlay.
        engine.Detach(physicsStart);
        engine.Detach(physicsEnd);
    }
    overlay.reset();
    gamepads.reset();
    // Users go before what they use: the painter was given the scene renderer, and the scene
    // renderer was given the renderer.
    painter.reset();
    sceneRenderer.reset();
    renderer.reset();
    input.reset();
    window.reset();
}

std::unique_ptr<GameWindow> GameWindow::Open(Engine& engine, const WindowOptions& options, int renderHeight,
                                             std::string& error) {
    if (Input::BoundTo(engine) != nullptr) {
        // The game would read that input while SDL's events fed the window's.
        error = "the engine already has an input: the window brings the engine's input";
        return nullptr;
    }
    std::unique_ptr<GameWindow> g(new GameWindow(engine));
    // Zero stands for "follow the window": the render height is then the letterbox's height.
    g->renderHeight = renderHeight > 0 ? renderHeight : 0;
    g->window = Window::Open(options, error);
    // An early return destroys the half-built window; the destructor copes with it because
    // resetting an empty pointer does nothing.
    if (!g->window) return nullptr;
    g->title = options.title;
    ShowIcon(*g->window);
    g->gamepads = std::make_unique<Gamepads>();
    const Vec2 drawable = g->window->DrawableSize();
    // The renderer needs a size to be created with; Resized works it out again below, once the
    // input exists too.
    const PixelRect box = Letterbox(static_cast<int>(drawable.x), static_cast<int>(drawable.y));
    const int h = g->renderHeight > 0 ? g->renderHeight : box.height;
    g->renderer = GlRenderer::Create(h * kGameAspectWidth / kGameAspectHeight, h, error);
    if (!g->renderer) return nullptr;
    g->sceneRenderer = std::make_unique<SceneRenderer>(engine, *g->renderer);
    g->painter = std::make_unique<UiPainter>(engine, *g->sceneRenderer);
    g->input = std::make_unique<Input>(engine);
    g->sdlInput = &g->input->UseSource<SdlInput>();
    // Needs the window, the renderer and sdlInput, so it comes after all three are set.
    g->Resized();
    GameWindow* self = g.get();
    Screen::SetResolutionHandler([self](int width, int height, bool fullScreen) {
        // A desktop keeps its display mode and its window: only the render target changes.
        self->requestedWidth = width;
        self->requestedHeight = height;
        DebugLog::Log("rendering at " + std::to_string(width) + "x" + std::to_string(height) +
                      (fullScreen ? " (in the window: a desktop never goes full screen)" : ""));
        self->Resized();
    });
    return g;
}

bool GameWindow::InstallDevOverlay(DevOverlayHooks hooks, std::string& error) {
    overlay = DevOverlay::Create(std::move(hooks), error);
    // On failure overlay stays null and nothing is attached, which matches the check in the
    // destructor.
    if (!overlay) return false;
    using Clock = std::chrono::steady_clock;
    auto now = [] { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); };
    // The step runs between the start of the Physics phase and the start of the Contacts phase.
    physicsStart = engine.Attach(FramePhase::Physics, [this, now] { physicsStarted = now(); });
    physicsEnd = engine.Attach(FramePhase::Contacts, [this, now] {
        // Times are summed because a frame may run several steps: two steps of 1.5 ms are shown as
        // 3 ms and 2 steps. Step sets both sums back to zero after each frame.
        physicsSeconds += now() - physicsStarted;
        ++physicsSteps;
    });
    return true;
}

void GameWindow::Resized() {
    const Vec2 drawable = window->DrawableSize();
    box = Letterbox(static_cast<int>(drawable.x), static_cast<int>(drawable.y));
    // The height comes from the fixed render height or the letterbox, the width follows from the
    // game's aspect and is at least 1. A requested resolution overrides both, but only if both of
    // its sides are positive.
    int h = renderHeight > 0 ? renderHeight : box.height;
    int w = std::max(1, h * kGameAspectWidth / kGameAspectHeight);
    if (requestedWidth > 0 && requestedHeight > 0) {
        w = requestedWidth;
        h = requestedHeight;
    }
    std::string error;
    if (!renderer->SetResolution(w, h, error)) DebugLog::Error("renderer: " + error);
    // The size is read back from the renderer instead of reusing w and h, so Screen agrees with
    // the renderer even if the change was refused.
    Screen::SetSize(renderer->Width(), renderer->Height());
    // Pointer events are moved into the letterboxed area before the input reads them, so the
    // input sees the game's area (in window units) and its pixels (the render resolution).
    const Vec2 size = window->Size();
    // On a high-density display a window can be 800 units wide with 1600 drawable pixels, which
    // gives 0.5. A drawable without width gives 1, to avoid dividing by zero.
    const float unitsPerPixel = drawable.x > 0 ? size.x / drawable.x : 1;
    sdlInput->SetWindowSize({box.width * unitsPerPixel, box.height * unitsPerPixel},
                            {static_cast<float>(renderer->Width()), static_cast<float>(renderer->Height())});
}

// Called through the pause object's callback. Sound stops and starts with the game, and the title
// is refreshed last.
void GameWindow::SetPaused(bool paused) {
    AudioSystem::Current().Device().SetPaused(paused);
    if (paused) {
        // The player may not come back: what they did is put on the disk now.
        PlayerStore::Get().Flush();
        DebugLog::Log(pause.Held() ? "game paused by the player" : "game paused: the window lost the focus");
    } else {
        // The time away is not the next frame's: a loop that ran no turn while away (a hidden
        // browser tab) hears the leaving and the return together.
        lastFrameTime = std::chrono::steady_clock::now();
        DebugLog::Log("game resumed");
    }
    ShowTitle();
}

// Only a pause held by the player shows in the title; losing the focus leaves it plain.
void GameWindow::ShowTitle() {
    window->SetTitle(pause.Held() ? title + " (paused: P to go on)" : title);
}

// True means the key belongs to the window and goes no further. Alt tells the cases apart:
// Alt+Enter is full screen while plain Enter reaches the game, and P pauses only without Alt.
bool GameWindow::HandleWindowKey(const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return false;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    const bool fullScreenKey = key == SDLK_F11 || (alt && (key == SDLK_RETURN || key == SDLK_KP_ENTER));
    const bool pauseKey = key == SDLK_PAUSE || (key == SDLK_p && !alt);
    if (!fullScreenKey && !pauseKey) return false;
    // Both act as the key goes down, once however long it is held; the game never sees them.
    if (e.type != SDL_KEYDOWN || e.key.repeat != 0) return true;
    if (fullScreenKey) {
        std::string why;
        if (!window->SetFullScreen(!window->FullScreen(), why)) DebugLog::Warning("full screen: " + why);
        // The new size is taken over at once, without waiting for SDL's size event; if the switch
        // was refused this just applies the current size again.
        Resized();
    } else {
        pause.SetHeld(!pause.Held());
    }
    return true;
}

void GameWindow::HandleEvent(const SDL_Event& event) {
    const Vec2 size = window->Size();
    const Vec2 drawable = window->DrawableSize();
    const float unitsPerPixel = drawable.x > 0 ? size.x / drawable.x : 1;
    // The letterboxed area in window units, from the top left.
    const float left = static_cast<float>(box.x) * unitsPerPixel;
    // box.y counts from the bottom edge as in OpenGL, while SDL counts from the top. With a
    // drawable 1000 high, box.y 50 and box height 800, the top is at 1000 - 850 = 150 pixels, or
    // 75 units at 0.5 units per pixel.
    const float top = (drawable.y - static_cast<float>(box.y + box.height)) * unitsPerPixel;
    // At least 1, because finger positions are divided by these below and a minimised window may
    // have no size.
    const float boxW = std::max(1.0f, static_cast<float>(box.width) * unitsPerPixel);
    const float boxH = std::max(1.0f, static_cast<float>(box.height) * unitsPerPixel);
    // The overlay sees the pointer first, in window units; what it keeps the game never sees.
    if (overlay && overlay->HandleEvent(event, size.x > 0 ? drawable.x / size.x : 1)) return;
    if (HandleWindowKey(event)) return;
    gamepads->HandleEvent(event);
    // A copy, since the positions are rewritten for the game and the caller's event is const.
    // Cases that return are the window's own business; those that break go on to the input.
    SDL_Event e = event;
    switch (e.type) {
        case SDL_QUIT:
            closeRequested = true;
            return;
        case SDL_AUDIODEVICEREMOVED:
            // Only outputs matter here; a microphone coming or going has iscapture set and is
            // ignored.
            if (e.adevice.iscapture == 0) AudioSystem::Current().Device().NoteOutputRemoved(e.adevice.which);
            return;
        case SDL_AUDIODEVICEADDED:
            if (e.adevice.iscapture == 0) AudioSystem::Current().Device().NoteOutputAdded();
            return;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    closeRequested = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause.SetFocused(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    pause.SetFocused(true);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                // A hidden window counts as minimised, and being shown or maximised ends that just
                // as being restored does.
                case SDL_WINDOWEVENT_HIDDEN:
                    pause.SetMinimized(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    pause.SetMinimized(false);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL may send both events for one resize; running Resized twice is harmless
                // because it works from the current sizes.
                case SDL_WINDOWEVENT_RESIZED:
                    Resized();
                    break;
                default:
                    break;
            }
            return;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Moves the origin to the letterbox's corner. With left at 100, a click at 140 becomes
            // 40, and one at 60 in the bar becomes -40: positions outside the picture are passed
            // on, not dropped.
            e.button.x -= static_cast<Sint32>(std::lround(left));
            e.button.y -= static_cast<Sint32>(std::lround(top));
            break;
        case SDL_MOUSEMOTION:
            e.motion.x -= static_cast<Sint32>(std::lround(left));
            e.motion.y -= static_cast<Sint32>(std::lround(top));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            // SDL gives fingers as fractions of the window, and the input needs fractions of the
            // letterbox. With a window 1000 wide, left 100 and boxW 800, 0.3 becomes (300 - 100) /
            // 800 = 0.25. The movements below are only scaled, as an offset does not affect a
            // difference.
            e.tfinger.x = (e.tfinger.x * size.x - left) / boxW;
            e.tfinger.y = (e.tfinger.y * size.y - top) / boxH;
            e.tfinger.dx = e.tfinger.dx * size.x / boxW;
            e.tfinger.dy = e.tfinger.dy * size.y / boxH;
            break;
        case SDL_KEYDOWN:
            // Unlike the window's own keys, F1 is still fed to the input after switching the
            // overlay.
            if (e.key.keysym.sym == SDLK_F1 && e.key.repeat == 0 && overlay)
                overlay->SetVisible(!overlay->Visible());
            break;
        default:
            break;
    }
    sdlInput->Feed(e);
}

void GameWindow::Present() {
    const Vec2 drawable = window->DrawableSize();
    renderer->Present(box.x, box.y, box.width, box.height, static_cast<int>(drawable.x),
                      static_cast<int>(drawable.y));
    // Drawn after the game's picture so that it lies on top, and before the swap so that it
    // appears in the same frame.
    if (overlay) overlay->Draw(static_cast<int>(drawable.x), static_cast<int>(drawable.y), lastRealDelta);
    window->Swap();
}

bool GameWindow::SaveScreenshot(const std::filesystem::path& path, std::string& error) {
    // The picture has the render resolution, not the window's size.
    return WritePng(path, renderer->Width(), renderer->Height(), renderer->ReadPixels(), error);
}

void GameWindow::SaveRequestedScreenshots() {
    for (const std::string& name : ScreenCapture::TakeRequests()) {
        const std::optional<std::filesystem::path>& folder = ScreenCapture::Folder();
        if (!folder) {
            DebugLog::Warning("screenshot: no data folder to write " + name + " in");
            continue;
        }
        std::error_code ec;
        // The error code keeps this from throwing. Its value is not looked at: if the folder could
        // not be made, writing the file fails below and is logged there.
        std::filesystem::create_directories(*folder, ec);
        const std::filesystem::path path = *folder / name;
        std::string why;
        if (SaveScreenshot(path, why))
            DebugLog::Log("screenshot written to " + path.string());
        else
            DebugLog::Warning("screenshot: " + why);
    }
}

WindowStep GameWindow::Step(const WindowRunOptions& options, std::string& error) {
    using Clock = std::chrono::steady_clock;
    // With a screenshot wanted, at least one frame has to run, so 0 becomes 1. Without one, 0
    // means no limit.
    const long long lastFrame = options.screenshot ? std::max(options.frames, 1LL) : options.frames;
    if (closeRequested || (lastFrame != 0 && framesRun >= lastFrame)) return WindowStep::Finished;
    if (options.stop && options.stop()) return WindowStep::Finished;
    if (!steppedBefore) {
        // The first step has no frame before it, so its time starts here and the first delta is
        // close to zero.
        lastFrameTime = Clock::now();
        steppedBefore = true;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
    // Checked again because the events just handled may have asked to close; no further frame is
    // run then.
    if (closeRequested) return WindowStep::Finished;
    if (pause.Paused()) {
        // Nothing runs while the player is away; the picture stays as it was.
        Present();
        lastFrameTime = Clock::now();
        return WindowStep::Paused;
    }
    const auto frameStart = Clock::now();
    float delta = std::chrono::duration<float>(frameStart - lastFrameTime).count();
    lastFrameTime = frameStart;
    // Screenshots and fixed frames advance by the same amount however long a frame takes, so runs
    // can be repeated. A frameDelta function overrides both this and the measured time.
    if (options.screenshot || options.fixedFrames) delta = 1.0f / 60.0f;
    if (options.frameDelta) delta = options.frameDelta();
    lastRealDelta = delta;
    engine.RunFrame(delta);
    ++framesRun;
    if (overlay) {
        DevOverlayFrame f;
        f.frameMs = std::chrono::duration<float, std::milli>(Clock::now() - frameStart).count();
        f.physicsMs = static_cast<float>(physicsSeconds * 1000);
        f.physicsSteps = physicsSteps;
        f.drawCalls = renderer->LastStats().drawCalls;
        overlay->NoteFrame(f);
        // Cleared for the next frame, or the overlay's physics figures would keep growing.
        physicsSeconds = 0;
        physicsSteps = 0;
    }
    // Comes before any picture is saved, so a frame with a drawing error is reported and not
    // written out as a good one.
    if (!sceneRenderer->Error().empty()) {
        error = "renderer: " + sceneRenderer->Error();
        return WindowStep::Failed;
    }
    SaveRequestedScreenshots();
    // framesRun has already been counted up, so the first frame asks for its picture with 1.
    // Pictures are read before Present, when this frame's overlay has not been drawn yet.
    if (options.pictureAfter)
        if (const std::optional<std::filesystem::path> picture = options.pictureAfter(framesRun))
            if (!SaveScreenshot(*picture, error)) return WindowStep::Failed;
    if (options.screenshot && framesRun == lastFrame) {
        if (!SaveScreenshot(*options.screenshot, error)) return WindowStep::Failed;
        // The run ends with the saved picture; this last frame is not shown in the window.
        return WindowStep::Finished;
    }
    Present();
    if (std::string e = renderer->TakeError("showing a frame"); !e.empty()) {
        error = "renderer: " + e;
        return WindowStep::Failed;
    }
    return WindowStep::Ran;
}

// Returns the number of frames run, or nothing with error set when a step failed. The counters
// start anew on each call, but closeRequested does not: after the window was closed, another Run
// ends at once with 0.
std::optional<long long> GameWindow::Run(const WindowRunOptions& options, std::string& error) {
    using Clock = std::chrono::steady_clock;
    framesRun = 0;
    steppedBefore = false;
    for (;;) {
        const auto frameStart = Clock::now();
        const WindowStep step = Step(options, error);
        if (step == WindowStep::Failed) return std::nullopt;
        if (step == WindowStep::Finished) break;
        if (step == WindowStep::Paused) {
            // Sleeps until an event arrives or 100 ms pass, which spares the processor while the
            // game is paused. The null argument leaves the event in the queue for the next Step,
            // and the timeout lets options.stop be asked about ten times a second.
            SDL_WaitEventTimeout(nullptr, 100);
            // The wait came after Step had set the time, so it is set again to keep the wait out
            // of the next delta.
            lastFrameTime = Clock::now();
            continue;
        }
        // Without vsync the loop keeps the frame rate by waiting out the rest of the frame.
        if (!window->VSync() && !options.screenshot && !options.fixedFrames) {
            // The next frame is due one period after this one began, so the work done is part of
            // the period: at 60 frames a second, 10 ms of work leave about 6.7 ms to sleep. If the
            // frame took longer than its period, sleep_until returns at once.
            const int fps = Screen::TargetFrameRate() > 0 ? Screen::TargetFrameRate() : 60;
            const auto next = frameStart + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(1.0 / fps));
            std::this_thread::sleep_until(next);
        }
    }
    return framesRun;
}
