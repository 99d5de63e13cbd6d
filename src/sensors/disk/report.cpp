#include "sensors/disk/report.h"

#include "sensors/disk/drive_letter.h"
#include "sensors/disk/text.h"
#include "util/utf16.h"

#include <fmt/format.h>

#include <array>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <type_traits>
#include <vector>

namespace vorix::sensors::disk {

// ------------------------------------------------------------------------------------ writer
namespace {

void append_escaped(std::string& out, std::string_view raw) {
    // Device texts are not guaranteed to be UTF-8; the file always is.
    const std::string s = text::is_valid_utf8(raw) ? std::string(raw) : text::sanitize_utf8(raw);
    out.push_back('"');
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x09: out += "\\t"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0D: out += "\\r"; break;
            default:
                if (c < 0x20) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

class Writer {
public:
    std::string out;

    void open_object() { open('{'); }
    void close_object() { close('}'); }
    void open_array() { open('['); }
    void close_array() { close(']'); }

    // Starts a member's line; the value follows.
    void key(std::string_view k) {
        element();
        out.push_back('"');
        out.append(k);
        out += "\": ";
    }
    // Starts an array element's line.
    void element() {
        if (!first_.back()) out.push_back(',');
        first_.back() = false;
        newline();
    }

    void value_string(std::string_view s) { append_escaped(out, s); }
    void value_bool(bool b) { out += b ? "true" : "false"; }
    void value_u64(uint64_t v) { out += std::to_string(v); }
    void value_f32(float v) { out += report::format_f32(v); }
    void null() { out += "null"; }

    template <class T, class F>
    void array(const std::vector<T>& items, F&& each) {
        if (items.empty()) {
            out += "[]";
            return;
        }
        open_array();
        for (const auto& item : items) {
            element();
            each(item);
        }
        close_array();
    }

private:
    std::vector<bool> first_;

    void newline() {
        out.push_back('\n');
        out.append(2 * first_.size(), ' ');
    }
    void open(char c) {
        out.push_back(c);
        first_.push_back(true);
    }
    void close(char c) {
        const bool empty = first_.back();
        first_.pop_back();
        if (!empty) newline();
        out.push_back(c);
    }
};

class Reader;

// One member of a record in the report: its key, whether a reader requires it, and how the writer
// and the reader handle its value. Each record's table gives its members in the file's key order.
template <class R>
struct Field {
    std::string_view key;
    bool required;
    void (*write)(Writer&, const R&);
    void (*read)(Reader&, R&);
};

}  // namespace

std::string report::format_f32(float value) {
    if (!std::isfinite(value)) return "null";
    const bool negative = std::signbit(value);
    if (value == 0.0f) return negative ? "-0.0" : "0.0";

    // Shortest round-trip digits, in scientific form: "-D.DDDe+XX".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exp = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);

    std::string out = negative ? "-" : "";
    const int n = static_cast<int>(digits.size());
    if (exp >= -6 && exp <= 12) {
        if (exp < 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-exp - 1), '0');
            out += digits;
        } else if (n > exp + 1) {
            out += digits.substr(0, static_cast<std::size_t>(exp + 1));
            out.push_back('.');
            out += digits.substr(static_cast<std::size_t>(exp + 1));
        } else {
            out += digits;
            out.append(static_cast<std::size_t>(exp + 1 - n), '0');
            out += ".0";
        }
    } else {
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out += exp < 0 ? "e-" : "e+";
        out += std::to_string(exp < 0 ? -exp : exp);
    }
    return out;
}

// ------------------------------------------------------------------------------------ reader
namespace {

struct ReadError {
    std::string message;
    std::size_t offset;
};

[[noreturn]] void raise(std::string message, std::size_t offset) { throw ReadError{std::move(message), offset}; }

// A piece of the document quoted in an error text, cut to 64 characters: the text is logged and
// shown, and a hostile file can make a token megabytes long.
std::string echoed(std::string_view token) {
    constexpr std::size_t kMaxEchoed = 64;
    const std::string_view head = util::utf8_prefix(token, kMaxEchoed);
    std::string out = text::sanitize_utf8(head);
    if (head.size() < token.size()) out += "…";
    return out;
}

// Windows has 26 drive letters: a disk naming more is no real disk.
constexpr std::size_t kMaxLettersPerDisk = 26;

// Unicode control characters (C0, DEL, C1) name no drive and would hide in a log line.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A JSON reader driven by the record layouts: it reads exactly the shape each field needs and
// stops at the first fault. Unknown members are skipped, bounded in depth.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    // Reads one object into `out`: members in any order, each known key at most once, unknown
    // keys skipped; fails at the closing brace when a required field is missing.
    template <class R, std::size_t N>
    void read_record(const std::array<Field<R>, N>& fields, R& out) {
        ws();
        expect_start('{', "a JSON object");
        enter();
        std::bitset<N> seen;
        ws();
        if (peek() != '}') {
            for (;;) {
                ws();
                if (peek() != '"') expected("expected a member name in double quotes");
                const std::size_t key_at = pos_;
                const std::string key = string_token();
                ws();
                if (peek() != ':') expected("expected `:` after a member name");
                ++pos_;
                ws();
                std::size_t field = N;
                for (std::size_t i = 0; i < N; ++i)
                    if (fields[i].key == key) field = i;
                if (field == N) {
                    skip_value();
                } else {
                    if (seen[field]) raise(fmt::format("duplicate field `{}`", key), key_at);
                    seen[field] = true;
                    fields[field].read(*this, out);
                }
                ws();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == '}') break;
                expected("expected `,` or `}` after a member");
            }
        }
        for (std::size_t i = 0; i < N; ++i)
            if (fields[i].required && !seen[i]) raise(fmt::format("missing field `{}`", fields[i].key), pos_);
        ++pos_;  // '}'
        leave();
    }

    // After the document's value: nothing but white space may follow.
    void finish() {
        ws();
        if (pos_ != s_.size()) raise("trailing characters after the report", pos_);
    }

    template <class F>
    void array(F&& each) {
        ws();
        expect_start('[', "a JSON array");
        enter();
        ws();
        if (peek() == ']') {
            ++pos_;
            leave();
            return;
        }
        for (;;) {
            each();
            ws();
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            if (peek() == ']') {
                ++pos_;
                break;
            }
            expected("expected `,` or `]` after an array element");
        }
        leave();
    }

    // ---- values

    std::string string() {
        ws();
        if (peek() != '"') raise_type("a string");
        return string_token();
    }

    // One character of any script; the string is valid UTF-8 here.
    DriveLetter letter() {
        ws();
        const std::size_t at = pos_;
        const std::string s = string();
        if (util::utf8_length(s) != 1) raise("invalid value: a drive letter must be exactly one character", at);
        const auto b0 = static_cast<unsigned char>(s[0]);
        if (b0 < 0x80) return b0;
        const int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
        if (s.size() != static_cast<std::size_t>(length))
            raise("invalid value: a drive letter must be exactly one character", at);
        char32_t cp = b0 & (0x7F >> length);
        for (int i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        return cp;
    }

    // A disk's letters: each one character and no control character; a letter given again (in
    // either case) is dropped, and at most kMaxLettersPerDisk are kept, so that filing a report
    // never walks thousands of letters.
    std::vector<DriveLetter> letters() {
        std::vector<DriveLetter> out;
        array([&] {
            ws();
            const std::size_t at = pos_;
            const DriveLetter l = letter();
            if (is_control(l)) raise("invalid value: a drive letter must not be a control character", at);
            if (out.size() == kMaxLettersPerDisk) return;
            for (DriveLetter kept : out)
                if (ascii_upper(kept) == ascii_upper(l)) return;
            out.push_back(l);
        });
        return out;
    }

    bool boolean() {
        ws();
        if (literal("true")) return true;
        if (literal("false")) return false;
        raise_type("a boolean");
    }

    HealthStatus health() {
        ws();
        const std::size_t at = pos_;
        const std::string name = string();
        if (auto s = health_status_from_name(name)) return *s;
        raise(fmt::format("unknown health status `{}`, expected one of Healthy, Caution, Critical, Unavailable",
                          echoed(name)),
              at);
    }

    template <class T>
    T unsigned_value() {
        ws();
        const std::size_t at = pos_;
        const Number n = number("an unsigned integer");
        if (!n.integer) raise("invalid type: a number with a fraction or exponent, expected an unsigned integer", at);
        if (n.negative && n.magnitude != 0) raise("invalid value: a negative number, expected an unsigned integer", at);
        if (n.overflow || n.magnitude > std::numeric_limits<T>::max())
            raise(fmt::format("invalid value: {} is out of range for this field", echoed(n.token)), at);
        return static_cast<T>(n.magnitude);
    }

    float f32() {
        ws();
        const std::size_t at = pos_;
        const Number n = number("a number");
        const float v = to_f32(n, at);
        // No reading is infinite: a number beyond single precision is a broken or forged file.
        if (!std::isfinite(v))
            raise(fmt::format("invalid value: {} is out of range for a single-precision number", echoed(n.token)),
                  at);
        return v;
    }

    // ---- tokens

    struct Number {
        std::string_view token;
        bool negative = false;
        bool integer = true;
        bool overflow = false;  // integer part beyond 64 bits
        uint64_t magnitude = 0;
    };

    Number number(const char* expected) {
        Number n;
        const std::size_t start = pos_;
        if (peek() == '-') {
            n.negative = true;
            ++pos_;
        }
        if (!is_digit(peek())) {
            pos_ = start;
            raise_type(expected);
        }
        if (peek() == '0') {
            ++pos_;
        } else {
            while (is_digit(peek())) {
                const unsigned d = static_cast<unsigned>(s_[pos_] - '0');
                if (n.magnitude > (std::numeric_limits<uint64_t>::max() - d) / 10) n.overflow = true;
                else n.magnitude = n.magnitude * 10 + d;
                ++pos_;
            }
        }
        if (peek() == '.') {
            n.integer = false;
            ++pos_;
            if (!is_digit(peek())) raise("invalid number: expected a digit after the decimal point", pos_);
            while (is_digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            n.integer = false;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!is_digit(peek())) raise("invalid number: expected a digit in the exponent", pos_);
            while (is_digit(peek())) ++pos_;
        }
        n.token = s_.substr(start, pos_ - start);
        return n;
    }

    // Any JSON number, rounded to single precision; beyond its range it becomes an infinity,
    // below it a zero, as IEEE rounding does.
    static float to_f32(const Number& n, std::size_t at) {
        const std::string_view t = n.token;
        float v = 0.0f;
        const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
        if (res.ec == std::errc() && res.ptr == t.data() + t.size()) return v;
        if (res.ec != std::errc::result_out_of_range) raise("invalid number", at);
        // Out of range: decide by the decimal exponent of the first significant digit.
        long long exp10 = 0;
        const std::size_t e = t.find_first_of("eE");
        if (e != std::string_view::npos) {
            std::size_t i = e + 1;
            const bool neg = i < t.size() && t[i] == '-';
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
            for (; i < t.size(); ++i) {
                if (exp10 < 1'000'000'000) exp10 = exp10 * 10 + (t[i] - '0');
            }
            if (neg) exp10 = -exp10;
        }
        const std::string_view mant = t.substr(n.negative ? 1 : 0, (e == std::string_view::npos ? t.size() : e) -
                                                                        (n.negative ? 1 : 0));
        const std::size_t point = mant.find('.');
        const std::size_t int_len = point == std::string_view::npos ? mant.size() : point;
        long long lead = 0;  // position of the first non-zero digit relative to the point
        bool found = false;
        for (std::size_t i = 0; i < mant.size() && !found; ++i) {
            if (mant[i] == '.') continue;
            if (mant[i] != '0') {
                lead = i < int_len ? static_cast<long long>(int_len - i - 1)
                                   : -static_cast<long long>(i - int_len);
                found = true;
            }
        }
        const bool overflow = found && exp10 + lead > 0;
        const float mag = overflow ? std::numeric_limits<float>::infinity() : 0.0f;
        return n.negative ? -mag : mag;
    }

    std::string string_token() {
        ++pos_;  // opening quote
        std::string out;
        for (;;) {
            if (pos_ >= s_.size()) raise("EOF while parsing a string", pos_);
            const auto c = static_cast<unsigned char>(s_[pos_]);
            if (c == '"') {
                ++pos_;
                return out;
            }
            if (c < 0x20) raise("control character in a string", pos_);
            if (c != '\\') {
                out.push_back(static_cast<char>(c));
                ++pos_;
                continue;
            }
            const std::size_t esc = pos_;
            ++pos_;
            if (pos_ >= s_.size()) raise("EOF while parsing a string", pos_);
            switch (s_[pos_++]) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t cp = hex4();
                    if (cp >= 0xDC00 && cp <= 0xDFFF) raise("lone trailing surrogate in a \\u escape", esc);
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        if (s_.substr(pos_, 2) != "\\u") raise("lone leading surrogate in a \\u escape", esc);
                        pos_ += 2;
                        const uint32_t lo = hex4();
                        if (lo < 0xDC00 || lo > 0xDFFF) raise("lone leading surrogate in a \\u escape", esc);
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    }
                    util::append_utf8(out, cp);
                    break;
                }
                default: raise("invalid escape in a string", esc);
            }
        }
    }

    uint32_t hex4() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= s_.size()) raise("EOF while parsing a string", pos_);
            const char c = s_[pos_];
            int d = -1;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            if (d < 0) raise("invalid \\u escape", pos_);
            v = v * 16 + static_cast<uint32_t>(d);
            ++pos_;
        }
        return v;
    }

    // Skips one value of any shape, for a member the records do not have.
    void skip_value() {
        ws();
        const char c = peek();
        if (c == '{' || c == '[') {
            const char close = c == '{' ? '}' : ']';
            ++pos_;
            enter();
            ws();
            if (peek() == close) {
                ++pos_;
                leave();
                return;
            }
            for (;;) {
                ws();
                if (c == '{') {
                    if (peek() != '"') expected("expected a member name in double quotes");
                    string_token();
                    ws();
                    if (peek() != ':') expected("expected `:` after a member name");
                    ++pos_;
                }
                skip_value();
                ws();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                if (peek() == close) {
                    ++pos_;
                    break;
                }
                expected(c == '{' ? "expected `,` or `}` after a member" : "expected `,` or `]` after an array element");
            }
            leave();
        } else if (c == '"') {
            string_token();
        } else if (c == '-' || is_digit(c)) {
            number("a value");
        } else if (!literal("true") && !literal("false") && !literal("null")) {
            raise_type("a value");
        }
    }

    // ---- helpers

    char peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    void ws() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }

    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }

    void expect_start(char c, const char* what) {
        if (peek() != c) raise_type(what);
        ++pos_;
    }

    [[noreturn]] void raise_type(const char* expected) {
        if (pos_ >= s_.size()) raise("EOF while parsing a value", pos_);
        const char c = peek();
        const char* found = c == '"'                         ? "a string"
                            : c == '{'                       ? "an object"
                            : c == '['                       ? "an array"
                            : c == 't' || c == 'f'           ? "a boolean or an unknown word"
                            : c == 'n'                       ? "null or an unknown word"
                            : c == '-' || is_digit(c)        ? "a number"
                                                             : "an unexpected character";
        raise(fmt::format("invalid type: found {}, expected {}", found, expected), pos_);
    }

    // A structural fault: at the end of the text it is a cut-off document.
    [[noreturn]] void expected(const char* message) {
        if (pos_ >= s_.size()) raise("EOF while parsing the report", pos_);
        raise(message, pos_);
    }

    void enter() {
        if (++depth_ > report::kMaxNestingDepth) raise("nesting too deep", pos_);
    }
    void leave() { --depth_; }

private:
    std::string_view s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// ------------------------------------------------------------------------------------ values
// One overload per value type of the records, for each direction.

void write_value(Writer& w, const std::string& v) { w.value_string(v); }
void write_value(Writer& w, bool v) { w.value_bool(v); }
void write_value(Writer& w, float v) { w.value_f32(v); }
void write_value(Writer& w, DriveLetter letter) { w.value_string(drive_letter_text(letter)); }
void write_value(Writer& w, HealthStatus v) { w.value_string(report_name(v)); }
template <class T>
    requires std::is_unsigned_v<T> && (!std::is_same_v<T, bool>)
void write_value(Writer& w, T v) {
    w.value_u64(v);
}
void write_value(Writer& w, const ProviderDiagnostic& v);
void write_value(Writer& w, const DiskHealthData& v);
template <class T>
void write_value(Writer& w, const std::optional<T>& v) {
    if (v) write_value(w, *v);
    else w.null();
}
template <class T>
void write_value(Writer& w, const std::vector<T>& items) {
    w.array(items, [&](const T& item) { write_value(w, item); });
}

void read_value(Reader& r, std::string& v) { v = r.string(); }
void read_value(Reader& r, bool& v) { v = r.boolean(); }
void read_value(Reader& r, float& v) { v = r.f32(); }
void read_value(Reader& r, std::vector<DriveLetter>& letters) { letters = r.letters(); }
void read_value(Reader& r, HealthStatus& v) { v = r.health(); }
template <class T>
    requires std::is_unsigned_v<T> && (!std::is_same_v<T, bool>)
void read_value(Reader& r, T& v) {
    v = r.unsigned_value<T>();
}
void read_value(Reader& r, ProviderDiagnostic& v);
void read_value(Reader& r, DiskHealthData& v);
template <class T>
void read_value(Reader& r, std::optional<T>& v) {
    r.ws();
    if (r.literal("null")) {
        v.reset();
        return;
    }
    T value{};
    read_value(r, value);
    v = std::move(value);
}
template <class T>
void read_value(Reader& r, std::vector<T>& items) {
    r.array([&] {
        T item{};
        read_value(r, item);
        items.push_back(std::move(item));
    });
}

// ------------------------------------------------------------------------------------ records

#define VORIX_REPORT_FIELD(R, member, required)                                          \
    Field<R> {                                                                           \
        #member, required, [](Writer& w, const R& r) { write_value(w, r.member); },      \
            [](Reader& reader, R& r) { read_value(reader, r.member); }                  \
    }

constexpr bool kRequired = true;
constexpr bool kOptional = false;

using D = ProviderDiagnostic;
constexpr std::array<Field<D>, 16> kDiagnosticFields{{
    VORIX_REPORT_FIELD(D, provider_name, kRequired),
    VORIX_REPORT_FIELD(D, result, kRequired),
    VORIX_REPORT_FIELD(D, win32_error, kRequired),
    VORIX_REPORT_FIELD(D, info_count, kOptional),
    VORIX_REPORT_FIELD(D, attribute_id, kOptional),
    VORIX_REPORT_FIELD(D, raw_value, kOptional),
    VORIX_REPORT_FIELD(D, temperature_c, kOptional),
    VORIX_REPORT_FIELD(D, scsi_op_code, kOptional),
    VORIX_REPORT_FIELD(D, ata_command, kOptional),
    VORIX_REPORT_FIELD(D, feature, kOptional),
    VORIX_REPORT_FIELD(D, data_transfer_length, kOptional),
    VORIX_REPORT_FIELD(D, scsi_status, kOptional),
    VORIX_REPORT_FIELD(D, sense_key, kOptional),
    VORIX_REPORT_FIELD(D, asc, kOptional),
    VORIX_REPORT_FIELD(D, ascq, kOptional),
    VORIX_REPORT_FIELD(D, detail, kRequired),
}};

using H = DiskHealthData;
constexpr std::array<Field<H>, 20> kDiskFields{{
    VORIX_REPORT_FIELD(H, physical_drive, kRequired),
    VORIX_REPORT_FIELD(H, drive_letters, kRequired),
    VORIX_REPORT_FIELD(H, model, kRequired),
    VORIX_REPORT_FIELD(H, serial_number, kRequired),
    VORIX_REPORT_FIELD(H, firmware_revision, kRequired),
    VORIX_REPORT_FIELD(H, bus_type, kRequired),
    VORIX_REPORT_FIELD(H, vid, kOptional),
    VORIX_REPORT_FIELD(H, pid, kOptional),
    VORIX_REPORT_FIELD(H, bridge_vendor, kRequired),
    VORIX_REPORT_FIELD(H, internal_protocol, kRequired),
    VORIX_REPORT_FIELD(H, provider_name, kRequired),
    VORIX_REPORT_FIELD(H, health_status, kRequired),
    VORIX_REPORT_FIELD(H, temperature_celsius, kOptional),
    VORIX_REPORT_FIELD(H, temperature_sensors, kRequired),
    VORIX_REPORT_FIELD(H, wear_percentage, kOptional),
    VORIX_REPORT_FIELD(H, critical_warning, kOptional),
    VORIX_REPORT_FIELD(H, raw_temperature, kOptional),
    VORIX_REPORT_FIELD(H, diagnostic_log, kRequired),
    VORIX_REPORT_FIELD(H, provider_diagnostics, kRequired),
    VORIX_REPORT_FIELD(H, timestamp, kRequired),
}};

using S = DiskSensorReport;
constexpr std::array<Field<S>, 4> kReportFields{{
    VORIX_REPORT_FIELD(S, timestamp, kRequired),
    VORIX_REPORT_FIELD(S, is_elevated, kRequired),
    VORIX_REPORT_FIELD(S, disks, kRequired),
    VORIX_REPORT_FIELD(S, logs, kRequired),
}};

#undef VORIX_REPORT_FIELD

template <class R, std::size_t N>
void write_record(Writer& w, const R& record, const std::array<Field<R>, N>& fields) {
    w.open_object();
    for (const auto& field : fields) {
        w.key(field.key);
        field.write(w, record);
    }
    w.close_object();
}

void write_value(Writer& w, const ProviderDiagnostic& v) { write_record(w, v, kDiagnosticFields); }
void write_value(Writer& w, const DiskHealthData& v) { write_record(w, v, kDiskFields); }
void read_value(Reader& r, ProviderDiagnostic& v) { r.read_record(kDiagnosticFields, v); }
void read_value(Reader& r, DiskHealthData& v) { r.read_record(kDiskFields, v); }


// 1-based line and column (in characters) of a byte offset.
std::pair<std::size_t, std::size_t> line_column(std::string_view s, std::size_t offset) {
    offset = std::min(offset, s.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

std::string DiskSensorReport::serialize() const {
    Writer w;
    write_record(w, *this, kReportFields);
    return std::move(w.out);
}

Result<DiskSensorReport, std::string> DiskSensorReport::deserialize(std::string_view text) {
    if (text.size() > report::kMaxReportBytes)
        return fail(fmt::format("report too large: {} bytes (limit {})", text.size(), report::kMaxReportBytes));
    std::size_t bad = 0;
    if (!text::is_valid_utf8(text, &bad)) {
        const auto [line, column] = line_column(text, bad);
        return fail(fmt::format("invalid UTF-8 at line {} column {}", line, column));
    }
    try {
        Reader reader(text);
        DiskSensorReport report;
        reader.read_record(kReportFields, report);
        reader.finish();
        return report;
    } catch (const ReadError& e) {
        const auto [line, column] = line_column(text, e.offset);
        return fail(fmt::format("{} at line {} column {}", e.message, line, column));
    }
}

}  // namespace vorix::sensors::disk
