// SHA-256, for checking the bundled driver image and the file written from it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vorix::sensors::cpu::temperature {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> data);
std::string to_hex(const Sha256Digest& digest);
// 64 hex digits (either case); nullopt for anything else.
std::optional<Sha256Digest> digest_from_hex(std::string_view hex);

}  // namespace vorix::sensors::cpu::temperature
