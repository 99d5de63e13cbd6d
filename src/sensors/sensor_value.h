// A reading that may be missing, failed or not yet measured. Every sensor figure that can be
// absent travels in this type; its text form is what the HUD shows for it.
#pragma once

#include "util/format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace vorix::sensors {

enum class SensorState : std::uint8_t { Value, NotAvailable, Error, AdminRequired, Loading };

template <class T>
class SensorValue {
    static_assert(std::is_same_v<T, float> || std::is_same_v<T, std::uint32_t>,
                  "readings are 32-bit floats or unsigned 32-bit integers");

public:
    // A reading that nothing has measured yet.
    SensorValue() = default;

    static SensorValue of(T number) { return SensorValue(SensorState::Value, number, {}); }
    static SensorValue not_available() { return SensorValue(SensorState::NotAvailable, T{}, {}); }
    static SensorValue error(std::string text) {
        return SensorValue(SensorState::Error, T{}, std::move(text));
    }
    static SensorValue admin_required() { return SensorValue(SensorState::AdminRequired, T{}, {}); }
    static SensorValue loading() { return SensorValue(); }

    SensorState state() const { return state_; }
    bool has_value() const { return state_ == SensorState::Value; }
    bool is_not_available() const { return state_ == SensorState::NotAvailable; }
    bool is_error() const { return state_ == SensorState::Error; }
    bool is_admin_required() const { return state_ == SensorState::AdminRequired; }
    bool is_loading() const { return state_ == SensorState::Loading; }

    // The number; T{} (0) for every other variant. Test has_value() first.
    T value() const { return state_ == SensorState::Value ? number_ : T{}; }
    T value_or(T fallback) const { return state_ == SensorState::Value ? number_ : fallback; }
    std::optional<T> number() const {
        return state_ == SensorState::Value ? std::optional<T>(number_) : std::nullopt;
    }
    // Why a measurement failed; empty unless is_error().
    const std::string& error_text() const { return error_; }

    // The text shown to the user: the number in its shortest plain form, "N/A", "--",
    // "Admin Req" or "...". The error text is never shown.
    std::string text() const {
        switch (state_) {
            case SensorState::Value:
                if constexpr (std::is_same_v<T, float>) {
                    return util::display_f32(number_);
                } else {
                    return std::to_string(number_);
                }
            case SensorState::NotAvailable: return "N/A";
            case SensorState::Error: return "--";
            case SensorState::AdminRequired: return "Admin Req";
            case SensorState::Loading: break;
        }
        return "...";
    }

    bool operator==(const SensorValue& other) const = default;

private:
    SensorValue(SensorState state, T number, std::string error)
        : state_(state), number_(number), error_(std::move(error)) {}

    SensorState state_ = SensorState::Loading;
    T number_{};
    std::string error_;
};

template <class T>
std::string to_string(const SensorValue<T>& reading) {
    return reading.text();
}

using SensorF32 = SensorValue<float>;
using SensorU32 = SensorValue<std::uint32_t>;

}  // namespace vorix::sensors
