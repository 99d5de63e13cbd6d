// Reading and writing config.toml. The reader follows the rules users know from the file's
// earlier releases: exact key names, unknown keys ignored, required keys reported in declared
// order, records also accepted as arrays of their values. The writer produces one fixed form so
// that saves are stable and readable.
#include "util/utf16.h"
#include "config/widget_config.h"
#include "util/format.h"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <utility>

namespace vorix::config {
namespace {

// ---------------------------------------------------------------- reading

struct ReadError {
    std::string message;
    std::string key;  // dotted key of the faulty value or table; empty for the document
    std::uint32_t line = 0;  // 0: position unknown
    std::uint32_t column = 0;
};
using Fail = std::optional<ReadError>;

ReadError error_at(std::string message, const std::string& key, const toml::node* node) {
    ReadError e{std::move(message), key};
    if (node != nullptr) {
        const auto& begin = node->source().begin;
        if (begin) {
            e.line = begin.line;
            e.column = begin.column;
        }
    }
    return e;
}

std::string format_error(const ReadError& e) {
    std::string text = e.message;
    if (!e.key.empty()) text += fmt::format(" for key `{}`", e.key);
    if (e.line != 0) text += fmt::format(" at line {} column {}", e.line, e.column);
    return text;
}

// A text as it appears in an error message: quoted, with escapes for the invisible.
std::string debug_quote(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
                else out += ch;
        }
    }
    out += '"';
    return out;
}

// These three kinds are neither tables nor arrays, but read_record handles them like a table that
// holds no keys.
bool is_datetime(const toml::node& n) { return n.is_date() || n.is_time() || n.is_date_time(); }

// What was found, for "invalid type" and "invalid value" messages.
std::string describe(const toml::node& n) {
    // Booleans, numbers and strings show their value, so a message names what the user typed;
    // arrays and tables show only as sequence and map.
    switch (n.type()) {
        case toml::node_type::boolean: return fmt::format("boolean `{}`", n.as_boolean()->get());
        case toml::node_type::integer: return fmt::format("integer `{}`", n.as_integer()->get());
        case toml::node_type::floating_point:
            return fmt::format("floating point `{}`", util::debug_f64(n.as_floating_point()->get()));
        case toml::node_type::string: return "string " + debug_quote(n.as_string()->get());
        case toml::node_type::array: return "sequence";
        case toml::node_type::table: return "map";
        case toml::node_type::date:
        case toml::node_type::time:
        case toml::node_type::date_time: {
            std::ostringstream os;
            if (auto d = n.as_date()) os << d->get();
            else if (auto t = n.as_time()) os << t->get();
            else os << n.as_date_time()->get();
            return fmt::format("datetime `{}`", os.str());
        }
        default: return "unknown value";
    }
}

Fail invalid_type(const toml::node& n, std::string_view expected, const std::string& key) {
    return error_at(fmt::format("invalid type: {}, expected {}", describe(n), expected), key, &n);
}

// The nearest 32-bit float, infinity beyond the largest one (as a plain conversion would give,
// without its undefined behaviour out of range).
float nearest_f32(double d) {
    // NaN passes through unchanged so that the caller's finiteness check refuses it.
    if (std::isnan(d)) return static_cast<float>(d);
    constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
    constexpr double kOverflow = 0x1.ffffffp127;  // halfway between the largest float and 2^128
    const double magnitude = std::fabs(d);
    // Under round-to-nearest, a magnitude at or above the halfway point rounds to infinity. For
    // example, 3.5e38 gives infinity, which read_value then refuses.
    if (magnitude >= kOverflow)
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    // Above the largest float but below halfway, the nearest float is the largest one, given
    // explicitly so that the conversion stays in range.
    if (magnitude > kLargest) return static_cast<float>(std::copysign(kLargest, d));
    return static_cast<float>(d);
}

Fail read_value(const toml::node& n, bool& out, const std::string& key) {
    if (auto b = n.as_boolean()) {
        out = b->get();
        return {};
    }
    return invalid_type(n, "a boolean", key);
}

// Not a number and infinities (also a finite text too large for 32 bits) are no size, level or
// opacity anyone chose: refused like any other wrong value.
Fail read_value(const toml::node& n, float& out, const std::string& key) {
    // A TOML float is narrowed to 32 bits. Integers are also accepted and converted, so opacity =
    // 1 reads as 1.0.
    if (auto f = n.as_floating_point()) {
        const float v = nearest_f32(f->get());
        if (!std::isfinite(v))
            return error_at(fmt::format("invalid value: {}, expected a finite f32", describe(n)), key, &n);
        out = v;
        return {};
    }
    if (auto i = n.as_integer()) {
        out = static_cast<float>(i->get());
        return {};
    }
    return invalid_type(n, "f32", key);
}

template <class U>
Fail read_unsigned(const toml::node& n, U& out, const std::string& key, std::string_view type_name) {
    // Only TOML integers are accepted. The range check runs on the signed 64-bit value, so -1, and
    // 4294967296 for u32, are refused with their value in the message.
    auto i = n.as_integer();
    if (!i) return invalid_type(n, type_name, key);
    const std::int64_t v = i->get();
    if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<U>::max())
        return error_at(fmt::format("invalid value: integer `{}`, expected {}", v, type_name), key, &n);
    out = static_cast<U>(v);
    return {};
}

Fail read_value(const toml::node& n, std::uint64_t& out, const std::string& key) {
    return read_unsigned(n, out, key, "u64");
}

Fail read_value(const toml::node& n, std::uint32_t& out, const std::string& key) {
    return read_unsigned(n, out, key, "u32");
}

Fail read_value(const toml::node& n, std::string& out, const std::string& key) {
    if (auto s = n.as_string()) {
        out = s->get();
        return {};
    }
    return invalid_type(n, "a string", key);
}

Fail read_value(const toml::node& n, std::vector<std::string>& out, const std::string& key) {
    auto arr = n.as_array();
    if (!arr) return invalid_type(n, "a sequence", key);
    // Elements are collected in a local vector, and out is assigned only when every element is a
    // string, so a failure leaves out untouched. Each element's error carries the array's key.
    std::vector<std::string> items;
    items.reserve(arr->size());
    for (const auto& element : *arr) {
        std::string s;
        if (auto e = read_value(element, s, key)) return e;
        items.push_back(std::move(s));
    }
    out = std::move(items);
    return {};
}

Fail read_value(const toml::node& n, WindowSettings& out, const std::string& key);
Fail read_value(const toml::node& n, RefreshIntervals& out, const std::string& key);
Fail read_value(const toml::node& n, AlertThresholds& out, const std::string& key);
Fail read_value(const toml::node& n, VisibleModules& out, const std::string& key);
Fail read_value(const toml::node& n, SmartSettings& out, const std::string& key);

template <class T>
Fail read_value(const toml::node& n, std::optional<T>& out, const std::string& key) {
    // Reads into a fresh T and stores it only on success. A key the document leaves out never
    // reaches this function, so the optional keeps the record's default.
    T v{};
    if (auto e = read_value(n, v, key)) return e;
    out = std::move(v);
    return {};
}

// ---------------------------------------------------------------- writing

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A TOML string that reads back to the same text: basic when nothing needs escaping, literal
// for texts with backslashes (device names, drive roots), escaped basic otherwise.
std::string quote(std::string_view s) {
    // One pass records which awkward characters occur; afterwards the first form that needs no
    // escaping is picked.
    bool backslash = false, double_quote = false, single_quote = false, control = false;
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        backslash |= ch == '\\';
        double_quote |= ch == '"';
        single_quote |= ch == '\'';
        control |= is_control(c);
    }
    const auto wrap = [&](char mark) {
        std::string out(1, mark);
        out.append(s);
        out += mark;
        return out;
    };
    // Literal strings take backslashes as they stand and only fail on a single quote or a control
    // character. So a drive root with a backslash becomes a single-quoted literal.
    if (!backslash && !double_quote && !control) return wrap('"');
    if (!single_quote && !control) return wrap('\'');
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (is_control(c)) out += fmt::format("\\u{:04X}", c);
                else out += ch;
        }
    }
    out += '"';
    return out;
}

// Widened to 64 bits: the shortest text of the widened value reads back to the same float.
std::string float_text(float value) {
    const double d = value;
    // These are TOML's own spellings for NaN and the infinities, though member(float) records an
    // error for them anyway.
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    return util::debug_f64(d);
}

// Builds the document text line by line and remembers the first error. finish returns either the
// text or that error, so callers write everything first and check once.
class Writer {
public:
    void member(std::string_view key, bool v) { line(key, v ? "true" : "false"); }
    void member(std::string_view key, float v) {
        // The reader refuses it: a file holding one would be set aside at the next start.
        if (!std::isfinite(v)) fail(fmt::format("non-finite value for `{}`", key));
        line(key, float_text(v));
    }
    void member(std::string_view key, std::uint32_t v) { line(key, fmt::format("{}", v)); }
    void member(std::string_view key, std::uint64_t v) {
        // TOML integers are signed 64-bit: a larger value could not be read back.
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            fail(fmt::format("out-of-range value for u64 type in `{}`", key));
        line(key, fmt::format("{}", v));
    }
    void member(std::string_view key, const std::string& v) { line(key, string_text(key, v)); }
    void member(std::string_view key, const std::vector<std::string>& v) {
        // An empty list is written as []. A single item stays on the key's line. Several items go
        // one per line, each with a trailing comma, which TOML allows.
        if (v.empty()) return line(key, "[]");
        std::string text = "[";
        if (v.size() == 1) {
            text += string_text(key, v.front());
        } else {
            text += '\n';
            for (const auto& s : v) {
                text += "    ";
                text += string_text(key, s);
                text += ",\n";
            }
        }
        text += ']';
        line(key, text);
    }
    template <class T>
    void member(std::string_view key, const std::optional<T>& v) {
        // An empty optional writes no line at all, so the reader leaves the record's default in
        // place.
        if (v) member(key, *v);
    }

    // The blank line before each header is only for readability. Every key line written after the
    // header belongs to that table.
    void table(std::string_view name) {
        out_ += "\n[";
        out_ += name;
        out_ += "]\n";
    }

    Result<std::string> finish() {
        if (error_) return Result<std::string>::failure(*error_);
        return Result<std::string>::success(std::move(out_));
    }

private:
    void line(std::string_view key, std::string_view value) {
        out_ += key;
        out_ += " = ";
        out_ += value;
        out_ += '\n';
    }
    std::string string_text(std::string_view key, const std::string& v) {
        // Bytes that are not UTF-8 cannot form a TOML string, so the whole serialization fails.
        // The text is still quoted so that writing can go on to the end.
        if (!util::is_valid_utf8(v)) fail(fmt::format("invalid UTF-8 in the value of `{}`", key));
        return quote(v);
    }
    void fail(std::string message) {
        // Only the first message is kept, so finish reports the earliest fault in writing order.
        if (!error_) error_ = std::move(message);
    }

    std::string out_;
    std::optional<std::string> error_;
};

// ---------------------------------------------------------------- field tables

// The records written as their own [table]; every other value is one `key = value` line.
template <class T>
inline constexpr bool kIsRecord = false;
// Any type not listed here is written as a single key line. A new record type needs an entry here
// as well as its read_value and write_value overloads.
template <>
inline constexpr bool kIsRecord<WindowSettings> = true;
template <>
inline constexpr bool kIsRecord<RefreshIntervals> = true;
template <>
inline constexpr bool kIsRecord<AlertThresholds> = true;
template <>
inline constexpr bool kIsRecord<VisibleModules> = true;
template <>
inline constexpr bool kIsRecord<SmartSettings> = true;

// Plain values go straight to the matching Writer::member overload. For record types, the
// non-template overloads below win overload resolution over this template.
template <class T>
void write_value(Writer& w, std::string_view key, const T& value) {
    w.member(key, value);
}
void write_value(Writer& w, std::string_view key, const WindowSettings& r);
void write_value(Writer& w, std::string_view key, const RefreshIntervals& r);
void write_value(Writer& w, std::string_view key, const AlertThresholds& r);
void write_value(Writer& w, std::string_view key, const VisibleModules& r);
void write_value(Writer& w, std::string_view key, const SmartSettings& r);

// One key of a record: its name, and how the reader and the writer handle its value.
template <class R>
struct FieldSpec {
    std::string_view name;
    bool required;  // in the table form
    Fail (*read)(const toml::node&, R&, const std::string& key);
    void (*write)(Writer&, std::string_view key, const R&);
    bool table;  // a record of its own, written as a [table]
};

template <class R>
struct RecordSpec {
    std::string_view name;
    std::size_t min_array_len;  // values the array form must give
    std::vector<FieldSpec<R>> fields;  // declared order
};

// Stringizes the member, so the key in the file is exactly the member's name. The two capture-less
// lambdas become the plain function pointers FieldSpec holds, and the table flag comes from
// kIsRecord of the member's decayed type.
#define VORIX_FIELD(R, member, required)                                                              \
    FieldSpec<R> {                                                                                    \
        #member, required,                                                                            \
            [](const toml::node& n, R& r, const std::string& k) -> Fail { return read_value(n, r.member, k); }, \
            [](Writer& w, std::string_view k, const R& r) { write_value(w, k, r.member); },           \
            kIsRecord<std::decay_t<decltype(R::member)>>                                               \
    }

// Builds dotted keys for messages. An empty parent stands for the document, so width under window
// becomes window.width.
std::string child_key(const std::string& parent, std::string_view name) {
    return parent.empty() ? std::string(name) : parent + "." + std::string(name);
}

// Keys in the order they appear in the text, so that the first fault in the file is reported.
std::vector<std::pair<const toml::key*, const toml::node*>> in_document_order(const toml::table& table) {
    std::vector<std::pair<const toml::key*, const toml::node*>> entries;
    for (auto&& [k, v] : table) entries.emplace_back(&k, &v);
    // Sorted by the key's line, then column; stable_sort keeps the table's own order for keys that
    // share a position.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        const auto& pa = a.first->source().begin;
        const auto& pb = b.first->source().begin;
        return std::pair(pa.line, pa.column) < std::pair(pb.line, pb.column);
    });
    return entries;
}

template <class R>
Fail read_record(const toml::node& n, R& out, const std::string& key, const RecordSpec<R>& spec) {
    R record{};  // members the document leaves out keep these values
    // Reports the first required field not seen, in declared order. At document level no node is
    // passed, so that message carries no position.
    const auto missing = [&](const std::vector<bool>& seen) -> Fail {
        for (std::size_t i = 0; i < spec.fields.size(); ++i)
            if (spec.fields[i].required && !seen[i])
                return error_at(fmt::format("missing field `{}`", spec.fields[i].name), key,
                                key.empty() ? nullptr : &n);
        return {};
    };
    if (auto table = n.as_table()) {
        std::vector<bool> seen(spec.fields.size(), false);
        // Keys are matched by exact name, and a key that matches no field is skipped. The first
        // faulty value ends the read before any missing field is reported.
        for (const auto& [k, v] : in_document_order(*table)) {
            const auto name = k->str();
            for (std::size_t i = 0; i < spec.fields.size(); ++i) {
                if (spec.fields[i].name != name) continue;
                if (auto e = spec.fields[i].read(*v, record, child_key(key, name))) return e;
                seen[i] = true;
                break;
            }
        }
        if (auto e = missing(seen)) return e;
    } else if (auto arr = n.as_array()) {
        // Array form: elements fill the fields by position in declared order, and elements beyond
        // the last field are ignored. Every element's messages carry the record's own key.
        const std::size_t count = std::min(arr->size(), spec.fields.size());
        for (std::size_t i = 0; i < count; ++i)
            if (auto e = spec.fields[i].read(*arr->get(i), record, key)) return e;
        // The length check comes after the elements are read, so a wrong element is reported
        // first. For example, a WindowSettings array of 5 values gives invalid length 5, expected
        // struct WindowSettings with 12 elements.
        if (arr->size() < spec.min_array_len)
            return error_at(fmt::format("invalid length {}, expected struct {} with {} elements", arr->size(),
                                        spec.name, spec.fields.size()),
                            key, &n);
    } else if (is_datetime(n)) {
        // Taken as a table that holds none of the record's keys.
        if (auto e = missing(std::vector<bool>(spec.fields.size(), false))) return e;
    } else {
        return invalid_type(n, fmt::format("struct {}", spec.name), key);
    }
    // out changes only on success, so a failed read leaves the caller's value as it was.
    out = std::move(record);
    return {};
}

const RecordSpec<WindowSettings>& window_spec() {
    using R = WindowSettings;
    // The last required field, compact_mode, is the eighth, so an array of 8 fills every required
    // field; the four after it are optional.
    static const RecordSpec<R> spec{"WindowSettings", 8,
                                    {VORIX_FIELD(R, x, false), VORIX_FIELD(R, y, false),
                                     VORIX_FIELD(R, width, true), VORIX_FIELD(R, height, true),
                                     VORIX_FIELD(R, opacity, true), VORIX_FIELD(R, always_on_top, true),
                                     VORIX_FIELD(R, click_through, true), VORIX_FIELD(R, compact_mode, true),
                                     VORIX_FIELD(R, fullscreen, false),
                                     VORIX_FIELD(R, selected_monitor_index, false),
                                     VORIX_FIELD(R, monitor_device_name, false),
                                     VORIX_FIELD(R, monitor_hardware_id, false)}};
    return spec;
}

const RecordSpec<RefreshIntervals>& refresh_spec() {
    using R = RefreshIntervals;
    // All seven fields are required, so the array form must give all seven.
    static const RecordSpec<R> spec{"RefreshIntervals", 7,
                                    {VORIX_FIELD(R, clock_ms, true), VORIX_FIELD(R, cpu_gpu_ms, true),
                                     VORIX_FIELD(R, network_ms, true), VORIX_FIELD(R, memory_ms, true),
                                     VORIX_FIELD(R, disk_ms, true), VORIX_FIELD(R, smart_ms, true),
                                     VORIX_FIELD(R, process_ms, true)}};
    return spec;
}

const RecordSpec<AlertThresholds>& alert_spec() {
    using R = AlertThresholds;
    // All eleven fields are required, so the array form must give all eleven.
    static const RecordSpec<R> spec{
        "AlertThresholds", 11,
        {VORIX_FIELD(R, enabled, true), VORIX_FIELD(R, cpu_temp_warning, true),
         VORIX_FIELD(R, cpu_temp_critical, true), VORIX_FIELD(R, gpu_temp_warning, true),
         VORIX_FIELD(R, gpu_temp_critical, true), VORIX_FIELD(R, cpu_usage_warning, true),
         VORIX_FIELD(R, gpu_usage_warning, true), VORIX_FIELD(R, ram_usage_warning, true),
         VORIX_FIELD(R, vram_usage_warning, true), VORIX_FIELD(R, disk_free_gb_warning, true),
         VORIX_FIELD(R, battery_low_pct, true)}};
    return spec;
}

const RecordSpec<VisibleModules>& modules_spec() {
    using R = VisibleModules;
    static const RecordSpec<R> spec{
        "VisibleModules", 12,
        {VORIX_FIELD(R, clock, true), VORIX_FIELD(R, calendar, true), VORIX_FIELD(R, cpu, true),
         VORIX_FIELD(R, gpu, true), VORIX_FIELD(R, memory, true), VORIX_FIELD(R, power, true),
         VORIX_FIELD(R, network, true), VORIX_FIELD(R, disk, true), VORIX_FIELD(R, processes, true),
         VORIX_FIELD(R, fps, true), VORIX_FIELD(R, battery, true), VORIX_FIELD(R, uptime, true)}};
    return spec;
}

const RecordSpec<SmartSettings>& smart_spec() {
    using R = SmartSettings;
    // Both fields are optional, so an empty table, an empty array or a datetime all read as the
    // defaults.
    static const RecordSpec<R> spec{
        "SmartSettings", 0, {VORIX_FIELD(R, enabled, false), VORIX_FIELD(R, interval_minutes, false)}};
    return spec;
}

const RecordSpec<WidgetConfig>& widget_spec() {
    using R = WidgetConfig;
    // The seven required fields come first, so an array of 7 values covers them. smart,
    // render_adapter and show_temperature_graphs may be left out.
    static const RecordSpec<R> spec{
        "WidgetConfig", 7,
        {VORIX_FIELD(R, window, true), VORIX_FIELD(R, refresh_intervals, true),
         VORIX_FIELD(R, alert_thresholds, true), VORIX_FIELD(R, visible_modules, true),
         VORIX_FIELD(R, monitored_disks, true), VORIX_FIELD(R, ping_target, true),
         VORIX_FIELD(R, auto_start, true), VORIX_FIELD(R, smart, false), VORIX_FIELD(R, render_adapter, false),
         VORIX_FIELD(R, show_temperature_graphs, false)}};
    return spec;
}

#undef VORIX_FIELD

Fail read_value(const toml::node& n, WindowSettings& out, const std::string& key) {
    return read_record(n, out, key, window_spec());
}
Fail read_value(const toml::node& n, RefreshIntervals& out, const std::string& key) {
    return read_record(n, out, key, refresh_spec());
}
Fail read_value(const toml::node& n, AlertThresholds& out, const std::string& key) {
    return read_record(n, out, key, alert_spec());
}
Fail read_value(const toml::node& n, VisibleModules& out, const std::string& key) {
    return read_record(n, out, key, modules_spec());
}
Fail read_value(const toml::node& n, SmartSettings& out, const std::string& key) {
    return read_record(n, out, key, smart_spec());
}

// A record's keys in declared order: plain values first, then each record as its table.
template <class R>
void write_record(Writer& w, const R& record, const RecordSpec<R>& spec) {
    // Plain values come first: in TOML every key after a [table] header belongs to that table, so
    // they must precede the first header.
    for (const auto& field : spec.fields)
        if (!field.table) field.write(w, field.name, record);
    for (const auto& field : spec.fields) {
        if (!field.table) continue;
        // Each record gets its header, and its members are then written under it by write_value.
        w.table(field.name);
        field.write(w, field.name, record);
    }
}

// The caller has already written this record's header, so only its members are written here.
void write_value(Writer& w, std::string_view, const WindowSettings& r) { write_record(w, r, window_spec()); }
void write_value(Writer& w, std::string_view, const RefreshIntervals& r) { write_record(w, r, refresh_spec()); }
void write_value(Writer& w, std::string_view, const AlertThresholds& r) { write_record(w, r, alert_spec()); }
void write_value(Writer& w, std::string_view, const VisibleModules& r) { write_record(w, r, modules_spec()); }
void write_value(Writer& w, std::string_view, const SmartSettings& r) { write_record(w, r, smart_spec()); }

}  // namespace

Result<WidgetConfig> deserialize(std::string_view toml_text) {
    toml::table document;
    try {
        // toml::parse reports syntax errors by throwing; the error's description, plus its start
        // position when known, becomes the failure text.
        document = toml::parse(toml_text);
    } catch (const toml::parse_error& e) {
        const auto& begin = e.source().begin;
        std::string text(e.description());
        if (begin) text += fmt::format(" at line {} column {}", begin.line, begin.column);
        return Result<WidgetConfig>::failure(std::move(text));
    }
    WidgetConfig config;
    // The document itself is read as the WidgetConfig record with an empty key, so its fields'
    // keys carry no prefix.
    if (auto e = read_record(document, config, std::string(), widget_spec()))
        return Result<WidgetConfig>::failure(format_error(*e));
    return Result<WidgetConfig>::success(std::move(config));
}

Result<std::string> serialize(const WidgetConfig& config) {
    Writer w;
    // Written in declared field order throughout, so the same settings always give the same text.
    write_record(w, config, widget_spec());
    return w.finish();
}

}  // namespace vorix::config
