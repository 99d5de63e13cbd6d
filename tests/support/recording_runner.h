// A process runner that records each request and answers with one fixed result, and the
// script a PowerShell request carries, decoded back from -EncodedCommand.
#pragma once

#include "util/process_runner.h"
#include "util/utf16.h"

#include <string>
#include <vector>

namespace vorix::testing {

class RecordingRunner final : public util::ProcessRunner {
public:
    util::ProcessResult next;
    std::vector<util::ProcessRequest> requests;
    util::ProcessResult run(const util::ProcessRequest& request) override {
        requests.push_back(request);
        return next;
    }
};

// Base64 of UTF-16LE back to UTF-8.
inline std::string decode_utf16le_base64(const std::string& text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned int bits = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        bits = (bits << 6) | static_cast<unsigned int>(kAlphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                              (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
    return util::utf16_to_utf8(units);
}

// The script of a request made by powershell_request; empty when it carries none.
inline std::string sent_script(const util::ProcessRequest& request) {
    if (request.arguments.size() != 4 || request.arguments[2] != "-EncodedCommand") return {};
    return decode_utf16le_base64(request.arguments[3]);
}

}  // namespace vorix::testing
