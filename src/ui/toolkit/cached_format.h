// Texts formatted every frame from values that rarely change: the last result for each
// (format, arguments) is kept in a small direct-mapped table, so an unchanged value costs a
// comparison instead of a format and an allocation. UI thread only; fixed size (a two-way
// table).
#pragma once

#include <fmt/format.h>

#include <iterator>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace vorix::ui::toolkit {

namespace detail {

// The arguments' exact bytes (numbers) and contents (texts) with the format's address.
class FormatKey {
public:
    static constexpr std::size_t kCapacity = 56;
    bool fits() const { return fits_; }
    std::string_view bytes() const { return {data_, size_}; }

    void add(const void* p, std::size_t n) {
        if (!fits_ || n > kCapacity - size_) {
            fits_ = false;
            return;
        }
        std::memcpy(data_ + size_, p, n);
        size_ += n;
    }
    void add_text(std::string_view t) {
        const std::size_t n = t.size();
        add(&n, sizeof n);
        if (!t.empty()) add(t.data(), t.size());
    }
    template <typename T>
    void add_value(const T& v) {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
            add(&v, sizeof v);
        } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            add_text(std::string_view(v));
        } else {
            fits_ = false;  // anything else is formatted every time
        }
    }

private:
    char data_[kCapacity];
    std::size_t size_ = 0;
    bool fits_ = true;
};

struct FormatSlot {
    std::size_t key_size = 0;  // 0: empty (a key always holds the format's address)
    char key[FormatKey::kCapacity];
    std::string text;
};

std::array<FormatSlot, 512>& format_slots();
// A fast hash of a short run of bytes, for the UI's small lookup tables.
std::uint64_t key_hash(std::string_view bytes);

}  // namespace detail

// fmt::format(f, args...), remembered. The reference stays valid until the next call.
template <typename... Args>
const std::string& cached_format(fmt::format_string<Args...> f, const Args&... args) {
    detail::FormatKey key;
    const fmt::string_view spec = f;
    const void* address = spec.data();
    key.add(&address, sizeof address);
    (key.add_value(args), ...);
    static thread_local std::string uncached;
    if (!key.fits()) {
        uncached = fmt::vformat(spec, fmt::make_format_args(args...));
        return uncached;
    }
    const std::string_view bytes = key.bytes();
    auto& slots = detail::format_slots();  // pairs: the newer entry first
    detail::FormatSlot* pair = &slots[(detail::key_hash(bytes) % (slots.size() / 2)) * 2];
    auto holds = [&](const detail::FormatSlot& slot) {
        return slot.key_size == bytes.size() && std::memcmp(slot.key, bytes.data(), bytes.size()) == 0;
    };
    if (holds(pair[0])) return pair[0].text;
    if (holds(pair[1])) {
        std::swap(pair[0], pair[1]);
        return pair[0].text;
    }
    std::swap(pair[0], pair[1]);  // the older entry is the one replaced; strings keep capacity
    detail::FormatSlot& slot = pair[0];
    slot.text.clear();
    fmt::vformat_to(std::back_inserter(slot.text), spec, fmt::make_format_args(args...));
    std::memcpy(slot.key, bytes.data(), bytes.size());
    slot.key_size = bytes.size();
    return slot.text;
}

}  // namespace vorix::ui::toolkit
