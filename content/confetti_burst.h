#pragma once
// A burst of celebration on the interface: as its object comes on, a flash swells and fades at
// its centre and confetti pieces fly out of it, turning as they go, then fall and fade. The
// pieces' paths are fixed by their index (no draw on the game's random source, so a
// celebration changes nothing the game decides).

#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"

class Image;
class Scene;
class Transform;

class ConfettiBurst : public Component {
  public:
    /// Seconds of game time the flash and the pieces last.
    static constexpr float FLASH_TIME = 0.45f;
    static constexpr float FLIGHT_TIME = 1.8f;
    /// Canvas units a second squared pulling the pieces down.
    static constexpr float GRAVITY = 1900;

    struct Piece {
        Ref<Image> image;
        Vec2 velocity;   // canvas units a second at the start
        float spin = 0;  // degrees a second
    };
    std::vector<Piece> pieces;
    Ref<Image> flash;

    /// Seconds since the burst began.
    float Age() const { return age; }

    void OnEnable() override;
    void OnFrame() override;

  private:
    void Place();
    float age = 0;
};

/// Builds a burst of count pieces in colours (cycled) and a flash of flashSize units under
/// parent, centred on it; the burst goes off each time parent's object comes on.
ConfettiBurst& BuildConfettiBurst(Scene& scene, Transform& parent, int count,
                                  const std::vector<Rgba>& colours, float flashSize);
