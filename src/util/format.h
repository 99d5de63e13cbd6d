// Number texts shown to the user. Everything goes through fmt (never the C runtime's printf,
// whose rounding differs between mingw and glibc).
//
// "{:.1}" in a text template means one decimal: the value rounded to the nearest such decimal,
// with a full stop as the decimal separator (fmt's "{:.1f}", or fixed(value, 1) below). A
// float's plain text form is its shortest round-trip decimal without exponent ("45", "45.5",
// "0.000001").
#pragma once

#include <string>

namespace vorix::util {

// Shortest decimal that reads back to the same value, never in exponent form;
// integral values have no decimals ("45").
std::string display_f32(float value);
std::string display_f64(double value);

// Like display_* but integral values keep ".0" ("45.0"): the form of the config file and of
// values in log texts.
std::string debug_f32(float value);
std::string debug_f64(double value);

// `decimals` decimals, rounded to the nearest, full stop as separator: fixed(v, 1) is "{:.1}".
std::string fixed(double value, int decimals);

}  // namespace vorix::util
