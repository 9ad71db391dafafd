#pragma once
// Lifetimes of things that may die while others still point at them (scene objects,
// components). A Ref<T> reads as none once its target's lifetime has ended.

#include <memory>

/// Shared flag that outlives its owner: true until the owner is destroyed.
struct LifeState {
    bool alive = true;
};

/// Base of everything a Ref can point at. The flag is cleared by the destructor at the latest.
class Lifetime {
  public:
    Lifetime() : life(std::make_shared<LifeState>()) {}
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;
    virtual ~Lifetime() { life->alive = false; }

    bool IsAlive() const { return life->alive; }
    /// A token that tweens and routines keep to notice that their target died.
    std::shared_ptr<const LifeState> LifeToken() const { return life; }

  protected:
    /// Ends the lifetime early (the owner is being torn down but not freed yet).
    void EndLifetime() { life->alive = false; }

  private:
    std::shared_ptr<LifeState> life;
};

/// Weak reference to a Lifetime-derived object: reads as none once the object is destroyed.
/// Raw pointers taken from it are valid for the current call only.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : ptr(obj), life(obj ? obj->LifeToken() : nullptr) {}
    Ref(T& obj) : Ref(&obj) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The target, or nullptr once it is destroyed.
    T* Get() const { return life && life->alive ? ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    template <class U>
    bool operator==(const Ref<U>& o) const {
        return Get() == o.Get();
    }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() {
        ptr = nullptr;
        life.reset();
    }

  private:
    T* ptr = nullptr;
    std::shared_ptr<const LifeState> life;
};
