#pragma once
// The game's configuration asset: authored colours, materials, curves, dialog templates and
// skin images that several subsystems read. Nothing writes it at run time.

#include <memory>
#include <vector>

#include "game/core/scene_singleton.h"
#include "platform/render/material.h"
#include "platform/render/sprite.h"
#include "platform/routine/routine.h"
#include "platform/scene/template.h"
#include "platform/tween/animation_curve.h"

class Const : public SingletonAsset<Const> {
  public:
    struct MaterialsGroup {
        /// Materials of the physics test cube; one is picked at random.
        std::vector<std::shared_ptr<const Material>> cube;
    };
    struct FixedValuesGroup {};
    struct ColorsGroup {
        Rgba progressionPanelActive;
        Rgba progressionPanelInactive;
        Rgba progressionPanelCurrent;
        /// At least one colour.
        std::vector<Rgba> BalloonColors;
        /// Palettes of the finish boxes; the first two colours are the gradient's ends.
        std::vector<Rgba> multiplierBoxes1, multiplierBoxes2, multiplierBoxes3;
    };
    struct MeshesGroup {};
    struct FontsGroup {};
    struct SpritesGroup {
        /// One image per helmet skin, index = skin id.
        std::vector<std::shared_ptr<const Sprite>> skinsHelmet;
    };
    struct CurvesGroup {
        AnimationCurve linear, buttonXEaseLight, buttonYEaseLight, warpX, warpY;
    };
    struct DialogsGroup {
        /// One template per dialog class; the dialog manager takes the first of the class asked for.
        std::vector<std::shared_ptr<const Template>> dialogs;
    };

    struct Groups {
        std::shared_ptr<const MaterialsGroup> materials;
        std::shared_ptr<const FixedValuesGroup> fixedValues;
        std::shared_ptr<const ColorsGroup> colors;
        std::shared_ptr<const MeshesGroup> meshes;
        std::shared_ptr<const FontsGroup> fonts;
        std::shared_ptr<const SpritesGroup> sprites;
        std::shared_ptr<const CurvesGroup> curves;
        std::shared_ptr<const DialogsGroup> dialogs;
    };
    /// Made by the content layer with the authored groups; a missing group reads as empty.
    explicit Const(Groups groups);

    // Group accessors of the loaded asset. While no asset is loaded they log once per run (an
    // engine starting or ending begins a new one) and return an empty group, so a caller never
    // dereferences nothing.
    static const MaterialsGroup& Materials();
    static const FixedValuesGroup& FixedValues();
    static const ColorsGroup& Colors();
    static const MeshesGroup& Meshes();
    static const FontsGroup& Fonts();
    static const SpritesGroup& Sprites();
    static const CurvesGroup& Curves();
    static const DialogsGroup& Dialogs();

    /// Reusable waits of game time.
    struct WFS {
        static constexpr WaitSeconds POINT_ONE_SECOND{0.1f};
        static constexpr WaitSeconds POINT_TWO_SECOND{0.2f};
        static constexpr WaitSeconds POINT_THREE_SECOND{0.3f};
        static constexpr WaitSeconds POINT_FOUR_SECOND{0.4f};
        static constexpr WaitSeconds POINT_FIVE_SECOND{0.5f};
        static constexpr WaitSeconds POINT_SIX_SECOND{0.6f};
        static constexpr WaitSeconds POINT_SEVEN_SECOND{0.7f};
        static constexpr WaitSeconds POINT_EIGHT_SECOND{0.8f};
        static constexpr WaitSeconds POINT_NINE_SECOND{0.9f};
        static constexpr WaitSeconds SECOND{1.0f};
    };

    const Groups& AllGroups() const { return groups; }

  private:
    Groups groups;
};

/// Keeps the configuration asset loaded while the main scene lives.
class ScriptableReferences : public Component {
  public:
    std::shared_ptr<Const> _const;
};
