// The disk health report's JSON text and its bounds. The JSON writer and reader are
// DiskSensorReport::serialize / deserialize (records.h), driven by one field table per record.
// The reader is our own, not a general JSON library: it reads each field's exact shape within
// the limits below, and reads a report of sixteen disks in about a third of the time a general
// document parse takes.
#pragma once

#include "sensors/disk/records.h"

#include <cstddef>
#include <string>

namespace vorix::sensors::disk::report {

// The report comes from another process, so the reader bounds what it takes: a report of
// sixteen disks is a few hundred kilobytes at most.
inline constexpr std::size_t kMaxReportBytes = 8u * 1024 * 1024;
// Deepest nesting of arrays and objects accepted (the report itself needs five levels).
inline constexpr int kMaxNestingDepth = 64;

// The report's text form of a single-precision number: shortest round-trip digits,
// plain decimal for exponents -6..12 ("40.0", "0.000125"), else exponent form ("1e-7",
// "3.4028235e+38"); "null" for infinities and NaN.
std::string format_f32(float value);

}  // namespace vorix::sensors::disk::report
