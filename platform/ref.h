#pragma once

#include <utility>

#include "platform/d3d8_types.h"

// Base of every object the platform hands out: created with one reference, destroyed when the
// last one is released.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  ULONG AddRef() { return ++references_; }
  ULONG Release() {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCounted() = default;

 private:
  ULONG references_ = 1;
};

// Owns one reference and releases it when it goes: the RAII handle for every platform object.
template <class T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference that the caller owns (what a Create call hands out).
  explicit Ref(T* owned) : object_(owned) {}
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~Ref() { Reset(); }

  // Adds a reference of its own to an object someone else owns.
  static Ref Share(T* object) {
    if (object) object->AddRef();
    return Ref(object);
  }

  void Reset() {
    if (object_) std::exchange(object_, nullptr)->Release();
  }
  // For the out-parameter of a Create or Get call: drops what is held and lets the call fill it.
  T** Receive() {
    Reset();
    return &object_;
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};
