#pragma once
// Everything the game persists about the player, as property objects over the player's store
// (PlayerStore), with the change events of the currencies. Only static members; the objects are
// built during static initialisation in the order below, so use them from running code, not
// from other files' static initialisers.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/data/property.h"
#include "game/data/skin.h"
#include "game/util/aspect_ratio.h"
#include "game/util/date_time.h"
#include "platform/event/event.h"

struct Sprite;

class Storage {
  public:
    Storage() = delete;

    /// "first_app_open", default true. Nothing reads or writes it.
    static BoolProperty FirstAppOpen;
    /// "sound_enabled", default true.
    static BoolProperty SoundEnabled;
    /// "vibration_enabled", default true.
    static BoolProperty VibrationEnabled;
    /// "test_dynamic_property" + the ratio's name, default true. Nothing reads or writes it.
    static DynamicBoolProperty<AspectRatio> TestDynamicProperty;
    /// "InterstitialAdFrequency", default 3. Nothing reads or writes it.
    static IntProperty InterstitialAdFrequency;
    /// "PreviousExtraGemsUsedTime": the local time the shop's extra-gems reward was last taken;
    /// default 0001-01-01 00:00:00.
    static DateTimeProperty PreviousExtraGemsUsedTime;

    /// The gem balance ("currency_main", default 0; a stored value below 0 reads as 0). The setter
    /// raises OnCurrencyMainChanged after the write, also when the value is unchanged; it stores
    /// what it is given (sums of the balance saturate: SaturatingAdd).
    static int64_t CurrencyMain();
    static void SetCurrencyMain(int64_t value);
    /// The second currency ("gems", default 0, read at 0 or above). The setter raises OnGemsChanged.
    static int64_t CurrencySecond();
    static void SetCurrencySecond(int64_t value);
    /// Chest keys held ("keys", default 0, read within 0..MAX_KEYS). The setter raises
    /// OnCurrencySecondChanged.
    static int Keys();
    static void SetKeys(int value);

    /// Most keys held at once: a third key opens the chests, which spend them.
    static constexpr int MAX_KEYS = 3;

    /// "level_total", default 0, read at 0 or above: levels won, also the index of the level to
    /// play.
    static IntProperty LevelTotal;
    /// "level_attempts", default 0, read at 0 or above: level attempts ended, won or lost.
    static IntProperty LevelAttempts;
    /// "wins_without_results", default 0: levels won without a results dialog (secret-level
    /// entries). The gift bar counts LevelTotal less these, so such a win takes no step of it.
    static IntProperty WinsWithoutResults;
    /// "gift_due", default false: a results dialog offered a gift that has been neither taken
    /// nor declined (the game was closed over it); the next results dialog offers it again.
    static BoolProperty GiftDue;
    /// Stores a won level in one transaction, so that a quit at any later moment keeps all of
    /// it: LevelTotal + 1 and, for a win with a results dialog, gems onto the balance and a key
    /// when found (raising their events); a win without one counts in WinsWithoutResults
    /// instead and stores no gems or key. False (after one log line) when the store kept none of
    /// it; a store that keeps no transactions takes the writes one by one.
    static bool StoreWin(bool withResults, int64_t gems, bool key);
    /// A key is placed on every KEYS_LEVEL_FREQUENCY-th level.
    static constexpr int KEYS_LEVEL_FREQUENCY = 3;
    /// "AutoEquipCachedValue", default true: whether a skin won as a gift is selected at once.
    static BoolProperty AutoEquipSkins;
    static Skin SkinHelmet;
    /// Every skin category.
    static const std::array<Skin*, 1> AllSkins;

    /// Raised by the currency setters; subscribers are dropped when an engine starts or ends.
    static Event<Storage> OnCurrencyMainChanged;
    static Event<Storage> OnCurrencySecondChanged;
    static Event<Storage> OnGemsChanged;

    /// The helmet category, whatever the type (it is the only one).
    static Skin& FindSkinByType(SkinType type);
    /// The images of the helmet items, whatever the type: entry i shows item i. They belong to
    /// the configuration asset (Const); empty while it is not loaded.
    static const std::vector<std::shared_ptr<const Sprite>>& FindSkinSpritesByType(SkinType type);
    /// A random locked item over every category: each category rolls, then one of the results
    /// is picked uniformly (Random::Range). None when every item of every category is unlocked.
    static std::optional<Skin::SkinResult> GetRandomSkinToUnlock();

  private:
    /// Drops every subscriber of the currency and skin events when an engine starts or ends.
    static const bool eventsReset;

    static LongProperty currencyMain;
    static LongProperty currencySecond;
    static IntProperty keys;
};
