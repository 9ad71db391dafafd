#pragma once
// The game's look in colours and surfaces: the sky and light, the pastel course, and the shared
// materials every dressed object draws with (shared, so each material and shape is one batch).

#include <memory>

#include "platform/core/vec.h"
#include "platform/render/material.h"
#include "platform/render/render_settings.h"

/// The sky (a light horizon turning deep blue at the top), a warm sun from above and behind the
/// camera, a bright ambient and fog into the horizon colour.
RenderSettings LookSkySettings();

/// The course's colours.
struct LookColors {
    static constexpr Rgba SKY_HORIZON = Rgba::Hex(0xd8f1ff);
    static constexpr Rgba SKY_TOP = Rgba::Hex(0x4aa8f0);
    static constexpr Rgba GATE_MULTIPLY = Rgba::Hex(0x33c46a);
    static constexpr Rgba GATE_ADD = Rgba::Hex(0x2f9bff);
    static constexpr Rgba GATE_SUBTRACT = Rgba::Hex(0xff4d5e);
    static constexpr Rgba LABEL = Rgba::Hex(0xffffff);
    static constexpr Rgba POLE_RED = Rgba::Hex(0xe8283c);
    static constexpr Rgba POLE_WHITE = Rgba::Hex(0xfafafa);
    static constexpr Rgba SPIKE = Rgba::Hex(0xb9c4d0);
    static constexpr Rgba FAN_HOUSING = Rgba::Hex(0x3d4a5c);
    static constexpr Rgba FAN_HUB = Rgba::Hex(0xe8283c);
    static constexpr Rgba FAN_BLADE = Rgba::Hex(0xf2f5f8);
    static constexpr Rgba JUMP_PAD = Rgba::Hex(0x3d4a5c);
    static constexpr Rgba JUMP_PAD_TOP = Rgba::Hex(0xff8a1f);
    static constexpr Rgba SPRING = Rgba::Hex(0xc9d3df);
    static constexpr Rgba GLASS{0.72f, 0.92f, 1.0f, 0.38f};
    static constexpr Rgba GLASS_FRAME = Rgba::Hex(0xf4f7fb);
    static constexpr Rgba GEM = Rgba::Hex(0x38d7ff);
    static constexpr Rgba GEM_SPARKLE{1, 1, 1, 0.9f};
    static constexpr Rgba KEY = Rgba::Hex(0xffc629);
    static constexpr Rgba PRIZE_FLOOR = Rgba::Hex(0xffe7a3);
    static constexpr Rgba PRIZE_WALL = Rgba::Hex(0xffb8d9);
    static constexpr Rgba CLIFF = Rgba::Hex(0xe9c7a0);
    static constexpr Rgba DEATH_SEA = Rgba::Hex(0x54399a);
    static constexpr Rgba DEATH_SEA_PUFF = Rgba::Hex(0xc3b1fa);
    static constexpr Rgba DEATH_SEA_SHADE = Rgba::Hex(0x917ae6);
};

/// The shared surfaces: glossy for balloons, gems and the key, lacquer for gates and pads,
/// matte for the ground and the figure's clothes, glass for panes.
struct LookMaterials {
    std::shared_ptr<Material> balloon, gem, lacquer, matte, glass, metal;
};
/// One set for the whole program.
const LookMaterials& SharedLookMaterials();
