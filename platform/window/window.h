#pragma once
// The game's window with its OpenGL ES 3.0 context, through SDL2 (which makes the context with
// EGL). No SDL or GL header leaks out of this file.

#include <memory>
#include <string>

#include "platform/core/vec.h"

struct SDL_Window;

struct WindowOptions {
    std::string title = "Upfloat";
    /// Window units; zero: 90 % of the display's height at 9:16 (DefaultWindowSize).
    Vec2 size{};
    /// Present on every refresh of the display.
    bool vsync = true;
    /// Not shown (tests, pictures).
    bool hidden = false;
};

class Window {
  public:
    /// Opens the window and makes its context current. On failure returns null with error
    /// set to one line saying what could not be made and SDL's reason; nothing is left open.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// In window units.
    Vec2 Size() const;
    /// In pixels of the drawable surface (larger than Size on high-density screens).
    Vec2 DrawableSize() const;
    /// Whether presenting waits for the display (vsync was granted).
    bool VSync() const { return vsync; }
    /// Full screen on the desktop's own display mode (the mode is never changed), or back to the
    /// window it was. False with SDL's reason in error when the desktop refuses.
    bool SetFullScreen(bool fullScreen, std::string& error);
    bool FullScreen() const;
    /// The window's icon, from straight RGBA rows (top row first); false when it cannot be set.
    bool SetIcon(int width, int height, const unsigned char* rgba);
    void SetTitle(const std::string& title);
    /// Shows the frame drawn into the window's framebuffer.
    void Swap();
    SDL_Window* Native() const { return window; }

  private:
    Window() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool vsync = false;
    bool videoUp = false;
};
