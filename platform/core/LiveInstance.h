// A class-wide live instance: a component records itself when it is created
// (`_field = this;` in its created hook) and everyone else reaches it through
// the class's static accessor, which returns `_field.get()`.
//
// The record is a handle, so it reads empty once its component is freed, and
// empty under a later Engine. Then get() asks the engine for the first live
// component of the class on a shown object, records that and returns it, or
// nullptr when there is none. Callers check the pointer; it is good only
// within the current frame.
#pragma once

#include "platform/core/Engine.h"

namespace eng {

template <class T>
class LiveInstance {
public:
    LiveInstance& operator=(T* c) {
        ref_ = c;
        return *this;
    }

    T* get() const {
        if (T* t = ref_.get()) return t;
        Engine* e = Engine::current();
        ref_ = e ? e->findComponent<T>() : nullptr;
        return ref_.get();
    }

private:
    mutable Ref<T> ref_;
};

}  // namespace eng
