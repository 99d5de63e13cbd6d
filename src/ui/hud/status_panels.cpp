#include "ui/toolkit/cached_format.h"
#include "ui/hud/status_panels.h"

#include "display/refresh_rate.h"
#include "sensors/network/network.h"
#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;

namespace {

constexpr const char* kFpsHint = "FPS measurement active during 3D/DirectX gaming";

// The rate blocks of the network body.
constexpr float kRateBlockWidth = 118.0f;
constexpr float kRateBlockHeight = 22.0f;
constexpr float kRateBlockGap = 8.0f;
constexpr float kArrowBoxWidth = 12.0f;
constexpr float kValueBoxWidth = 52.0f;
constexpr float kUnitBoxWidth = 38.0f;

// A label placed in `box`: at its left or right edge, centred vertically.
void boxed_label(const tk::Rect& box, const tk::RichText& text, bool right_aligned) {
    const ImVec2 size = tk::text_size(text);
    const float x = right_aligned ? box.max.x - size.x : box.min.x;
    ImGui::SetCursorScreenPos(ImVec2(x, box.min.y + (box.height() - size.y) * 0.5f));
    tk::label(text);
}

void rate_block(const char* arrow, const std::string& value, const std::string& unit,
                tk::Color colour) {
    tk::Column block(kRateBlockWidth, ImVec2(2.0f, 0.0f), kRateBlockHeight);
    tk::HudRow row;
    tk::RowSide& ui = row.left();
    const tk::RichText arrow_text(arrow, 13.0f, colour);
    ui.custom(ImVec2(kArrowBoxWidth, kRateBlockHeight), [arrow_text](const tk::Rect& box) {
        boxed_label(box, tk::RichText(arrow_text).strong(), false);
    });
    const tk::RichText value_text = tk::RichText(value, 14.0f, colour).mono().strong();
    ui.custom(ImVec2(kValueBoxWidth, kRateBlockHeight),
              [value_text](const tk::Rect& box) { boxed_label(box, value_text, true); });
    ui.label(tk::RichText("│", 10.0f, kDimBlue));
    const tk::RichText unit_text = tk::RichText(unit, 11.5f, kWhiteBlue).strong();
    ui.custom(ImVec2(kUnitBoxWidth, kRateBlockHeight),
              [unit_text](const tk::Rect& box) { boxed_label(box, unit_text, false); });
}

std::string reading_text(const sensors::SensorF32& reading, fmt::format_string<float> number) {
    if (reading.has_value()) return tk::cached_format(number, reading.value());
    return reading.text();
}

}  // namespace

// ------------------------------------------------------------------ texts

ColouredText ping_label(const sensors::network::PingResult& ping) {
    if (!ping.millis) return {tk::cached_format("Ping: {}", ping.error), kGreyBlue};
    const std::uint32_t m = *ping.millis;
    const tk::Color colour = m < 50 ? kGreen : m < 120 ? kOrange : kRed;
    return {tk::cached_format("Ping: {} ms", m), colour};
}

ColouredText battery_state(const sensors::power::BatteryInfo& battery) {
    if (battery.charging) return {"CHARGING", kGreen};
    const tk::Color colour = battery.percent < 20.0f ? kRed : kCyan;
    return {battery.on_ac ? "AC CONNECTED" : "DISCHARGING", colour};
}

std::string battery_remaining_text(std::uint32_t seconds) {
    return tk::cached_format("Remaining: {}h {}m", seconds / 3600, (seconds % 3600) / 60);
}

std::string display_label(std::size_t index, bool primary) {
    return primary ? tk::cached_format("Display {} [Main]:", index + 1)
                   : tk::cached_format("Display {}:", index + 1);
}

std::string cpu_power_text(const sensors::power::PowerInfo& power) {
    return reading_text(power.cpu_power_w, "{:.1f} W");
}
std::string gpu_power_text(const sensors::power::PowerInfo& power) {
    return reading_text(power.gpu_power_w, "{:.1f} W");
}
std::string total_power_text(const sensors::power::PowerInfo& power) {
    return reading_text(power.total_power_w, "~{:.0f} W");
}

// ------------------------------------------------------------------ bodies

void draw_memory_panel(const sensors::MemorySnapshot& memory) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(tk::cached_format("Free: {:.1f} GB", memory.available_gb), 10.5f,
                                      kGreyBlue).mono());
        row.right().label(
            tk::RichText(tk::cached_format("Used: {:.1f} GB", memory.used_gb), 10.5f, kGreyBlue).mono());
    }
    tk::space(4.0f);
    paint_bar_gauge(memory.usage_percent / 100.0f, kGreen, 6.0f);
    tk::space(4.0f);
    tk::HudRow row;
    row.left().label(
        tk::RichText(tk::cached_format("{:5.1f}%", memory.usage_percent), 20.0f, kGreen).mono().strong());
    row.right().label(tk::RichText(tk::cached_format("{:.1f} / {:.1f} GB", memory.used_gb,
                                               memory.total_gb),
                                   13.5f, kWhiteBlue)
                          .mono()
                          .strong());
}

void draw_network_panel(const sensors::network::NetworkSnapshot& network) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText(network.interface, 12.0f, kWhiteBlue).strong());
        const ColouredText ping = ping_label(network.ping);
        row.right().label(tk::RichText(ping.text, 12.0f, ping.colour).strong());
    }
    tk::space(4.0f);
    const auto [down_value, down_unit] = sensors::network::format_bit_rate(network.download_bps);
    const auto [up_value, up_unit] = sensors::network::format_bit_rate(network.upload_bps);
    {
        tk::HStack blocks(kRateBlockGap, ImGui::GetStyle().ItemSpacing.y);
        blocks.next();
        rate_block("↓", down_value, down_unit, kCyan);
        blocks.next();
        rate_block("↑", up_value, up_unit, kGreen);
    }
    tk::space(4.0f);
    tk::HudRow row;
    row.left().label(tk::RichText(tk::cached_format("IPv4: {}", network.ipv4), 10.5f, kGreyBlue).mono());
    tk::RowSide& right = row.right();
    if (network.ipv6 != "--")
        right.label(tk::RichText(tk::cached_format("IPv6: {}", network.ipv6), 10.5f, kDimBlue).mono());
}

void draw_uptime_panel(const sensors::uptime::UptimeInfo& uptime) {
    tk::HudRow row;
    row.left().label(tk::RichText("UPTIME:", 12.0f, kGreyBlue).strong());
    row.left().label(tk::RichText(uptime.text, 13.5f, kCyan).mono().strong());
    row.right().label(
        tk::RichText(tk::cached_format("Boot: {}", uptime.boot_time), 10.5f, kDimBlue).mono());
}

void draw_display_fps_panel(const std::vector<sensors::monitors::MonitorRate>& monitors) {
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const auto& m = monitors[i];
        tk::HudRow row;
        row.left().label(tk::RichText(display_label(i, m.primary), 12.0f, kWhiteBlue));
        row.left().label(
            tk::RichText(tk::cached_format("{}x{}", m.width, m.height), 10.5f, kGreyBlue).mono());
        row.right().label(
            tk::RichText(tk::cached_format("{} Hz", display::shown_refresh_rate_hz(m.refresh_hz)), 13.5f, kCyan).mono().strong());
    }
    tk::space(4.0f);
    tk::HudRow row;
    row.left().label(tk::RichText("Active Game FPS:", 12.0f, kGreyBlue).strong());
    row.right().label(tk::RichText("Standby", 10.5f, kDimBlue), kFpsHint);
}

void draw_battery_panel(const sensors::power::BatteryInfo& battery) {
    if (!battery.present) return;
    const ColouredText state = battery_state(battery);
    {
        tk::HudRow row;
        row.left().label(
            tk::RichText(tk::cached_format("{:3.0f}%", battery.percent), 15.5f, state.colour)
                .mono()
                .strong());
        row.right().label(tk::RichText(state.text, 10.5f, state.colour).strong());
    }
    tk::space(2.0f);
    paint_bar_gauge(battery.percent / 100.0f, state.colour, 6.0f);
    if (battery.remaining_seconds) {
        tk::space(4.0f);
        tk::HudRow row;
        row.left().label(
            tk::RichText(battery_remaining_text(*battery.remaining_seconds), 10.5f, kGreyBlue)
                .mono());
    }
}

void cpu_power_value(tk::RowSide& ui, const sensors::power::PowerInfo& power) {
    ui.label(tk::RichText(cpu_power_text(power), 12.0f, kCyan).mono().strong());
}

void gpu_power_value(tk::RowSide& ui, const sensors::power::PowerInfo& power) {
    ui.label(tk::RichText(gpu_power_text(power), 12.0f, kGreen).mono().strong());
}

void total_power_value(tk::RowSide& ui, const sensors::power::PowerInfo& power) {
    ui.label(tk::RichText(total_power_text(power), 13.5f, kOrange).mono().strong());
}

}  // namespace vorix::ui::hud
