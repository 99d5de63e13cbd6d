// Number texts shown to the user. Everything goes through fmt (never the C runtime's printf,
// whose rounding differs between mingw and glibc).
//
// The templates in the product texts use a "{:.1}" style meaning a fixed number of decimals;
// in fmt that is "{:.1f}". A float's plain text form is its shortest round-trip decimal
// without exponent ("45", "45.5", "0.000001").
#pragma once

#include <string>

namespace vorix::util {

// Shortest decimal that reads back to the same value, never in exponent form;
// integral values have no decimals ("45").
std::string display_f32(float value);
std::string display_f64(double value);

// Like display_* but integral values keep ".0" ("45.0"), as in debug texts and the config file.
std::string debug_f32(float value);
std::string debug_f64(double value);

// Fixed number of decimals, rounded to nearest ("{:.1}" in the product texts).
std::string fixed(double value, int decimals);

}  // namespace vorix::util
