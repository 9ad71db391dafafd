#include "platform/window/window.h"

#include <SDL.h>

#include "platform/window/internal/letterbox.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>

// Mesa's software rasteriser keeps a few blocks in its worker threads until the process ends,
// and unloads itself before the leak checker looks, which leaves their stacks unreadable. The
// driver is held loaded (see Window::Open) so the checker can name it, and is then let be.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:kms_swrast_dri.so\nleak:libgallium\nleak:libGLX_mesa\n"
           "leak:libEGL_mesa\n";
}

namespace {
void HoldGlDriversLoaded() {
    static const bool held = [] {
        for (const char* name : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                                 "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so",
                                 "/usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0"})
            dlopen(name, RTLD_LAZY | RTLD_NODELETE);
        return true;
    }();
    (void)held;
}
}  // namespace
#endif

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
#if defined(__SANITIZE_ADDRESS__)
    // GL drivers (Mesa's among them) keep what they allocate as they load and make a context
    // for the life of the process; the leak checker is told to look away while they do.
    __lsan::ScopedDisabler driverAllocations;
    HoldGlDriversLoaded();
#endif
    std::unique_ptr<Window> w(new Window());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no video driver: ") + SDL_GetError();
        return nullptr;
    }
    w->videoUp = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the game draws into a target of its own
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // Touches and mouse stay apart: the input layer drops what SDL makes up from the other.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    Vec2 size = options.size;
    if (size.x < 1 || size.y < 1) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
            size = DefaultWindowSize(mode.w, mode.h);
        else
            size = {405, 720};
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 static_cast<int>(size.x), static_cast<int>(size.y), flags);
    if (w->window == nullptr) {
        error = std::string("the window cannot be made: ") + SDL_GetError();
        return nullptr;
    }
    w->context = SDL_GL_CreateContext(w->window);
    if (w->context == nullptr) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(w->window, w->context) != 0) {
        error = std::string("the OpenGL ES context cannot be made current: ") + SDL_GetError();
        return nullptr;
    }
    w->vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return w;
}

Window::~Window() {
    if (context != nullptr) SDL_GL_DeleteContext(context);
    if (window != nullptr) SDL_DestroyWindow(window);
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2 Window::Size() const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 Window::DrawableSize() const {
    int w = 1, h = 1;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::Swap() {
    SDL_GL_SwapWindow(window);
}

bool Window::SetFullScreen(bool fullScreen, std::string& error) {
    if (SDL_SetWindowFullscreen(window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool Window::FullScreen() const {
    return (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Window::SetIcon(int width, int height, const unsigned char* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr) return false;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return false;
    SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
    SDL_FreeSurface(icon);
    return true;
}

void Window::SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window, title.c_str());
}
