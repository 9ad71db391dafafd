/*
 * Keeps a list of open SDL controllers in step with plug and unplug events and plays the haptics
 * on all of them. The constructor starts SDL's controller layer and hands Haptics a callback into
 * this object. If that start fails, events are ignored and the list stays empty.
 */
#include "platform/window/internal/gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/device/debug_log.h"
#include "platform/device/haptics.h"

Gamepads::Gamepads() {
    up = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!up) {
        DebugLog::Warning(std::string("no game controllers: ") + SDL_GetError());
        return;
    }
    Haptics::SetMotor([this](float low, float high, float seconds) { Rumble(low, high, seconds); });
}

Gamepads::~Gamepads() {
    if (!up) return;
    // The motor callback captures this, so it is replaced before the pads it would drive are
    // closed.
    Haptics::SetMotor({});
    for (SDL_GameController* pad : pads) SDL_GameControllerClose(pad);
    pads.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::HandleEvent(const SDL_Event& event) {
    if (!up) return;
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // An arrival names a device index; the same pad may be reported twice at start.
        SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which);
        if (pad == nullptr) {
            DebugLog::Warning(std::string("a game controller cannot be opened: ") + SDL_GetError());
            return;
        }
        // Opening a pad that is already open returns the same pointer, so comparing pointers finds
        // the duplicate.
        if (std::find(pads.begin(), pads.end(), pad) != pads.end()) {
            SDL_GameControllerClose(pad);  // SDL counts opens: this drops the second one
            return;
        }
        pads.push_back(pad);
        const char* name = SDL_GameControllerName(pad);
        DebugLog::Log(std::string("game controller: ") + (name ? name : "unnamed"));
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        // A removal names the joystick's instance id.
        for (auto it = pads.begin(); it != pads.end(); ++it) {
            SDL_Joystick* stick = SDL_GameControllerGetJoystick(*it);
            if (stick != nullptr && SDL_JoystickInstanceID(stick) == event.cdevice.which) {
                SDL_GameControllerClose(*it);
                // Erasing invalidates the iterator, so the loop must stop here.
                pads.erase(it);
                break;
            }
        }
    }
}

void Gamepads::Rumble(float low, float high, float seconds) {
    // Maps 0..1 onto SDL's 16-bit range: 0.5 gives 32768, and NaN counts as 0.
    auto strength = [](float v) {
        return static_cast<Uint16>(std::lround((std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f)) * 0xFFFF));
    };
    // Capped at ten seconds before the cast, so even infinity fits: 0.25 gives 250 ms, infinity
    // 10000.
    const Uint32 ms =
        std::isnan(seconds) || seconds <= 0 ? 0 : static_cast<Uint32>(std::min(seconds, 10.0f) * 1000);
    for (SDL_GameController* pad : pads) SDL_GameControllerRumble(pad, strength(low), strength(high), ms);
}
