#include "content/pool_templates.h"

#include <memory>
#include <string>

#include "content/look/effects_look.h"
#include "content/ui_style.h"
#include "game/services/game_pool.h"
#include "game/services/menu_pool.h"
#include "game/services/menu_pool_items.h"
#include "game/services/pooled_effects.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"

namespace {

// The bursts are short: a pop is over in well under a second of particles, a landing puff
// lingers a little longer.
constexpr float POP_PARTICLE_LIFETIME = 1.0f;
constexpr float SMOKE_EXPLOSION_LIFETIME = 1.5f;
// The floating "+1" is gone once its fade ends (0.25 s + 0.4 s); a little longer covers a
// slow frame.
constexpr float COLLECT_TEXT_LIFETIME = 0.8f;
// Canvas units at the 1080 x 1920 reference: a text readable at a glance, an icon a little
// larger than the counter's (the flight scales it to 0.7).
constexpr float COLLECT_TEXT_SIZE = 96;
constexpr float GEM_ICON_SIZE = 110;
// A burst of pickups in a gem row: eight icons can be in the air at once before the pool grows.
constexpr int GEM_ICON_COPIES = 8;

// A rect anchored at the bottom-left corner of its canvas, pivot in its middle: the items place
// themselves by their anchored position in canvas units from that corner.
RectTransform& CornerRect(SceneObject& obj, Vec2 size) {
    RectTransform& rect = obj.UseTransform<RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    return rect;
}

std::unique_ptr<Template> CollectTextTemplate() {
    return std::make_unique<Template>("CollectTextPool", [](Scene& scene) -> SceneObject& {
        SceneObject& obj = scene.CreateObject("CollectTextPool");
        CornerRect(obj, {400, COLLECT_TEXT_SIZE * 1.4f});
        Text& text = obj.Attach<Text>();
        text.SetText("+1");
        text.SetFontSize(COLLECT_TEXT_SIZE);
        text.SetAlign(TextAlign::Center);
        text.SetVerticalAlign(TextVerticalAlign::Middle);
        text.SetColor({1, 1, 1, 1});
        text.SetFont(Font::Display());
        UiStyle::OverScene(text);
        obj.Attach<CollectTextPool>().LifeTime = COLLECT_TEXT_LIFETIME;
        return obj;
    });
}

std::unique_ptr<Template> GemIconTemplate() {
    return std::make_unique<Template>("GemCollectPool", [](Scene& scene) -> SceneObject& {
        SceneObject& obj = scene.CreateObject("GemCollectPool");
        CornerRect(obj, {GEM_ICON_SIZE, GEM_ICON_SIZE});
        Image& icon = obj.Attach<Image>();
        icon.SetSprite(SpriteAtlas::Shared().Find("gem"));
        // Flying decoration: touches go through it to whatever is under it.
        icon.SetTouchTarget(false);
        obj.Attach<GemCollectPool>().poolCount = GEM_ICON_COPIES;
        return obj;
    });
}

template <class Item>
std::unique_ptr<Template> TimedItemTemplate(const std::string& name, float lifeTime,
                                            void (*dress)(SceneObject&)) {
    return std::make_unique<Template>(name, [name, lifeTime, dress](Scene& scene) -> SceneObject& {
        SceneObject& obj = scene.CreateObject(name);
        obj.Attach<Item>().LifeTime = lifeTime;
        dress(obj);
        return obj;
    });
}

}  // namespace

void RegisterPoolTemplates() {
    Resources::RegisterTemplate(
        GamePool::TARGET_DIR,
        TimedItemTemplate<PopParticlePool>("PopParticlePool", POP_PARTICLE_LIFETIME, DressPopBurst));
    Resources::RegisterTemplate(GamePool::TARGET_DIR,
                                TimedItemTemplate<SmokeExplosionPool>(
                                    "SmokeExplosionPool", SMOKE_EXPLOSION_LIFETIME, DressLandingPuff));
    Resources::RegisterTemplate(MenuPool::TARGET_DIR, CollectTextTemplate());
    Resources::RegisterTemplate(MenuPool::TARGET_DIR, GemIconTemplate());
}
