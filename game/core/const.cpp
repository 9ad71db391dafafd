#include "game/core/const.h"

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"

namespace {
// Whether a read without the asset was logged in this run; an engine starting or ending makes
// the next one log again.
bool reportedMissing = false;
const bool reportReset = RunState::AtReset([] { reportedMissing = false; });

// Hands out the group of the loaded asset, or an empty one (logged once per run) while none is
// loaded.
template <class G>
const G& GroupOf(std::shared_ptr<const G> Const::Groups::*member) {
    static const G empty{};
    Const* asset = Const::Instance();
    if (asset == nullptr) {
        if (!reportedMissing)
            DebugLog::Error("configuration asset Const is not loaded; reading empty values");
        reportedMissing = true;
        return empty;
    }
    const auto& group = asset->AllGroups().*member;
    return group ? *group : empty;
}
}  // namespace

Const::Const(Groups g) : groups(std::move(g)) {}

const Const::MaterialsGroup& Const::Materials() {
    return GroupOf(&Groups::materials);
}
const Const::FixedValuesGroup& Const::FixedValues() {
    return GroupOf(&Groups::fixedValues);
}
const Const::ColorsGroup& Const::Colors() {
    return GroupOf(&Groups::colors);
}
const Const::MeshesGroup& Const::Meshes() {
    return GroupOf(&Groups::meshes);
}
const Const::FontsGroup& Const::Fonts() {
    return GroupOf(&Groups::fonts);
}
const Const::SpritesGroup& Const::Sprites() {
    return GroupOf(&Groups::sprites);
}
const Const::CurvesGroup& Const::Curves() {
    return GroupOf(&Groups::curves);
}
const Const::DialogsGroup& Const::Dialogs() {
    return GroupOf(&Groups::dialogs);
}
