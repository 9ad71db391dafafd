#pragma once
// Persisted values bound to a key of the player's store (PlayerStore::Get()). Nothing is
// cached: every read of a value is a read of the store and every write a write to it, so two
// properties with the same key see the same value, and installing another store (tests) changes
// what every property reads. Constructing a property touches nothing in the store.
//
// Encodings in the store: booleans as the integer 1 or 0, 64-bit integers as decimal text,
// date-times as the decimal text of their packed 64-bit form (date_time.h).
//
// Every read goes through one check of kind and range (ReadStoredInteger), as another program
// may have written the store: a value of another kind that converts exactly is taken (an
// integer 500 where text is kept reads 500), one outside the property's range is clamped to it,
// and one that is no value of the property's kind reads as the default. The last two say so in
// one warning line per key and run. Reading never writes: the stored original stays until the
// game's next write of that key.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/data/date_time.h"
#include "game/data/key_text.h"
#include "game/util/saturating.h"
#include "platform/store/player_store.h"

/// The integer stored under key in the current store, checked: an integer, a float that is a
/// whole number or a decimal text, clamped to min..max (with one warning line per key and run).
/// None when the key is absent or holds no integer (then with one warning line).
std::optional<int64_t> ReadStoredInteger(std::string_view key, int64_t min, int64_t max);
/// The text stored under key: a text as it is, an integer as its decimal text; none when absent
/// or of another kind (with one warning line per key and run).
std::optional<std::string> ReadStoredText(std::string_view key);

/// A value of type T persisted under one key.
template <class T>
class Property {
  public:
    Property(std::string propertyName, T defaultValue)
        : propertyName(std::move(propertyName)), defaultValue(std::move(defaultValue)) {}
    virtual ~Property() = default;

    /// The stored value, or the default while the key is absent.
    T Value() const { return Get(); }
    /// Stores the value at once.
    void SetValue(T value) { Set(std::move(value)); }

  protected:
    virtual T Get() const = 0;
    virtual void Set(T val) = 0;

    const std::string propertyName;
    const T defaultValue;
};

/// A family of values persisted under keys made of a prefix followed directly (no separator) by
/// the text of a key object (key_text.h): prefix "skin_unlocked_PLAYER_HELMET" and key 3 give
/// "skin_unlocked_PLAYER_HELMET3".
template <class K, class T>
class DynamicProperty {
  public:
    DynamicProperty(std::string propertyName, T defaultValue)
        : propertyName(std::move(propertyName)), defaultValue(std::move(defaultValue)) {}
    virtual ~DynamicProperty() = default;

    /// The value stored for the key object, or the default while its key is absent.
    T Value(const K& key) const { return Get(key); }
    void SetValue(const K& key, T value) { Set(key, std::move(value)); }

  protected:
    virtual T Get(const K& variable) const = 0;
    virtual void Set(const K& variable, T val) = 0;

    /// The store key of an entry.
    std::string KeyOf(const K& variable) const { return propertyName + ToKeyText(variable); }

    const std::string propertyName;
    const T defaultValue;
};

/// Stored as the integer 1 or 0; true exactly when the stored integer is 1 (2 reads false).
class BoolProperty : public Property<bool> {
  public:
    using Property::Property;

  protected:
    bool Get() const override;
    void Set(bool val) override;
};

/// A 32-bit integer kept within min..max (the whole range unless given): a stored value outside
/// reads clamped.
class IntProperty : public Property<int> {
  public:
    IntProperty(std::string propertyName, int defaultValue, int min = std::numeric_limits<int>::min(),
                int max = std::numeric_limits<int>::max())
        : Property(std::move(propertyName), defaultValue), min(min), max(max) {}
    /// Stores Value() + val, held at the ends of the range.
    void Increase(int val);

  protected:
    int Get() const override;
    void Set(int val) override;

  private:
    const int min, max;
};

class FloatProperty : public Property<float> {
  public:
    using Property::Property;

  protected:
    float Get() const override;
    void Set(float val) override;
};

class StringProperty : public Property<std::string> {
  public:
    using Property::Property;

  protected:
    std::string Get() const override;
    void Set(std::string val) override;
};

/// A signed 64-bit integer stored as its plain decimal text ("-12"), kept at min or above. A
/// stored text that is not a 64-bit decimal integer (the game never writes one) reads as the
/// default; a stored integer or whole float reads as itself.
class LongProperty : public Property<int64_t> {
  public:
    LongProperty(std::string propertyName, int64_t defaultValue,
                 int64_t min = std::numeric_limits<int64_t>::min())
        : Property(std::move(propertyName), defaultValue), min(min) {}
    /// Stores Value() + val, held at the ends of the range.
    void Increase(int64_t val) { Set(SaturatingAdd(Get(), val)); }

  protected:
    int64_t Get() const override;
    void Set(int64_t val) override;

  private:
    const int64_t min;
};

/// A date-time stored as the decimal text of its packed form (date_time.h). An absent key, a
/// text that is not a 64-bit decimal integer or a packed value outside the calendar reads as the
/// default (the latter two with one warning line per property and run); a value that cannot be
/// packed is stored as the default. A local time read back on the same device is the local time
/// written.
class DateTimeProperty : public Property<DateTime> {
  public:
    using Property::Property;

  protected:
    DateTime Get() const override;
    void Set(DateTime val) override;
};

template <class K>
class DynamicBoolProperty : public DynamicProperty<K, bool> {
  public:
    using DynamicProperty<K, bool>::DynamicProperty;

  protected:
    bool Get(const K& variable) const override {
        const auto stored = ReadStoredInteger(this->KeyOf(variable), std::numeric_limits<int64_t>::min(),
                                              std::numeric_limits<int64_t>::max());
        return stored ? *stored == 1 : this->defaultValue;
    }
    void Set(const K& variable, bool val) override {
        PlayerStore::Get().WriteInt(this->KeyOf(variable), val ? 1 : 0);
    }
};

template <class K>
class DynamicIntProperty : public DynamicProperty<K, int> {
  public:
    using DynamicProperty<K, int>::DynamicProperty;
    /// Stores Value(variable) + val, held at the ends of 32 bits.
    void Increase(const K& variable, int val) { Set(variable, SaturatingAdd(Get(variable), val)); }

  protected:
    int Get(const K& variable) const override {
        const auto stored = ReadStoredInteger(this->KeyOf(variable), std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max());
        return stored ? static_cast<int>(*stored) : this->defaultValue;
    }
    void Set(const K& variable, int val) override { PlayerStore::Get().WriteInt(this->KeyOf(variable), val); }
};

template <class K>
class DynamicStringProperty : public DynamicProperty<K, std::string> {
  public:
    using DynamicProperty<K, std::string>::DynamicProperty;

  protected:
    std::string Get(const K& variable) const override {
        return ReadStoredText(this->KeyOf(variable)).value_or(this->defaultValue);
    }
    void Set(const K& variable, std::string val) override {
        PlayerStore::Get().WriteText(this->KeyOf(variable), val);
    }
};
