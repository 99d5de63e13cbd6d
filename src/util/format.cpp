#include "util/format.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace vorix::util {
namespace {

// Rewrites fmt's shortest form ("1e+20", "1.5e-07") as plain decimal text.
std::string expand_exponent(std::string text) {
    const auto e = text.find('e');
    if (e == std::string::npos) return text;
    const int exponent = std::atoi(text.c_str() + e + 1);
    std::string mantissa = text.substr(0, e);
    bool negative = false;
    if (!mantissa.empty() && mantissa[0] == '-') {
        negative = true;
        mantissa.erase(0, 1);
    }
    std::string digits;
    int point = 0;  // digits before the decimal point in the mantissa
    const auto dot = mantissa.find('.');
    if (dot == std::string::npos) {
        digits = mantissa;
        point = static_cast<int>(mantissa.size());
    } else {
        digits = mantissa.substr(0, dot) + mantissa.substr(dot + 1);
        point = static_cast<int>(dot);
    }
    point += exponent;
    std::string out;
    if (point <= 0) {
        out = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        out = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
    }
    return negative ? "-" + out : out;
}

template <class F>
std::string display(F value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    return expand_exponent(fmt::format("{}", value));
}

template <class F>
std::string debug(F value) {
    std::string text = display(value);
    if (std::isfinite(value) && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace

std::string display_f32(float value) { return display(value); }
std::string display_f64(double value) { return display(value); }
std::string debug_f32(float value) { return debug(value); }
std::string debug_f64(double value) { return debug(value); }

std::string fixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // Whole numbers (plot ticks, most readings) every frame: round half to even as the
    // general path does, without its cost.
    if (decimals == 0 && std::fabs(value) < 1e15) {
        const double whole = std::nearbyint(value);
        if (whole == 0.0 && std::signbit(value)) return "-0";
        return fmt::format_int(static_cast<long long>(whole)).str();
    }
    return fmt::format("{:.{}f}", value, decimals);
}

}  // namespace vorix::util
