// A non-owning reference to a callable, for bodies handed to layout helpers within one call
// (no allocation, unlike std::function).
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace vorix::ui::toolkit {

template <class Sig>
class FnRef;

template <class R, class... Args>
class FnRef<R(Args...)> {
public:
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> &&
                 std::is_invocable_r_v<R, F&, Args...>)
    FnRef(F&& f)  // NOLINT: implicit on purpose, like a lambda parameter
        : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          call_([](void* obj, Args... args) -> R {
              return (*static_cast<std::remove_reference_t<F>*>(obj))(
                  std::forward<Args>(args)...);
          }) {}

    R operator()(Args... args) const { return call_(obj_, std::forward<Args>(args)...); }

private:
    void* obj_;
    R (*call_)(void*, Args...);
};

}  // namespace vorix::ui::toolkit
