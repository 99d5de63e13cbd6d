/*
 * Checks the HUD status panels in two layers. First come table-driven tests of the pure text and
 * colour helpers for ping, battery and power. Then come frame tests that draw each panel in a 400
 * by 300 text frame and inspect what the recorder captured. Each frame test fills a snapshot,
 * calls the panel's draw function inside ui.frame, and looks up recorded texts by their exact
 * string. It checks size, monospace, strong and colour with expect_style, and also checks right
 * alignment and the geometry of filled rects and lines. Drawing again replaces the recording, so
 * later checks see only the newest frame.
 */
#include "support/headless_ui.h"
#include "support/text_frame.h"
#include "ui/hud/palette.h"
#include "ui/hud/power_panel.h"
#include "ui/hud/status_panels.h"
#include "ui/toolkit/layout.h"

#include <gtest/gtest.h>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
namespace pal = vorix::ui::hud::palette;
using vorix::sensors::SensorF32;
using vorix::sensors::network::PingResult;
using vorix::sensors::power::BatteryInfo;
using vorix::sensors::power::PowerInfo;
using vorix::testing::HeadlessUi;

namespace {

// ------------------------------------------------------------------ texts and colours

TEST(StatusTexts, PingColourBands) {
    // The rows sit on both sides of each band edge. 49 is green and 50 orange, 119 is orange and
    // 120 red, so the bands are below 50, 50 up to 120, and 120 and above. A failed ping prints
    // its own message in grey-blue, whatever it says.
    struct Case {
        PingResult ping;
        const char* text;
        tk::Color colour;
    } cases[] = {
        {PingResult::reply(0), "Ping: 0 ms", pal::kGreen},
        {PingResult::reply(49), "Ping: 49 ms", pal::kGreen},
        {PingResult::reply(50), "Ping: 50 ms", pal::kOrange},
        {PingResult::reply(119), "Ping: 119 ms", pal::kOrange},
        {PingResult::reply(120), "Ping: 120 ms", pal::kRed},
        {PingResult::reply(1000), "Ping: 1000 ms", pal::kRed},
        {PingResult::failure("Timeout"), "Ping: Timeout", pal::kGreyBlue},
        {PingResult::failure("Status 11010"), "Ping: Status 11010", pal::kGreyBlue},
    };
    // ColouredText is compared whole, so a right text in the wrong colour still fails.
    for (const Case& c : cases) EXPECT_EQ(hud::ping_label(c.ping), (hud::ColouredText{c.text, c.colour}));
}

TEST(StatusTexts, BatteryStateAndRemainingTime) {
    // Only presence, percent and the two flags are set; remaining time and everything else keep
    // their defaults.
    auto battery = [](float percent, bool charging, bool on_ac) {
        BatteryInfo b;
        b.present = true;
        b.percent = percent;
        b.charging = charging;
        b.on_ac = on_ac;
        return b;
    };
    // 19.6 is red and 20.0 is cyan, so the low band is strictly below 20 and no rounding happens
    // first. Charging wins even at 5 %. On AC without charging, the same 20 % rule picks the
    // colour: 10 is red and 80 is cyan.
    struct Case {
        BatteryInfo b;
        const char* text;
        tk::Color colour;
    } cases[] = {
        {battery(19.6f, false, false), "DISCHARGING", pal::kRed},
        {battery(20.0f, false, false), "DISCHARGING", pal::kCyan},
        {battery(5.0f, true, true), "CHARGING", pal::kGreen},
        {battery(80.0f, false, true), "AC CONNECTED", pal::kCyan},
        {battery(10.0f, false, true), "AC CONNECTED", pal::kRed},
    };
    // The percent is streamed into the failure message because the texts repeat between rows.
    for (const Case& c : cases)
        EXPECT_EQ(hud::battery_state(c.b), (hud::ColouredText{c.text, c.colour})) << c.b.percent;

    // 3725 s is 3600 s (1 h) plus 125 s (2 m 5 s). The 5 s are dropped, so minutes are truncated,
    // not rounded.
    EXPECT_EQ(hud::battery_remaining_text(3725), "Remaining: 1h 2m");
    EXPECT_EQ(hud::battery_remaining_text(59), "Remaining: 0h 0m");
    EXPECT_EQ(hud::battery_remaining_text(0), "Remaining: 0h 0m");
    // 36000 s is exactly 10 h: hours are not folded into days and minutes print as 0.
    EXPECT_EQ(hud::battery_remaining_text(36000), "Remaining: 10h 0m");
}

TEST(StatusTexts, PowerReadings) {
    // PowerInfo is built in field order: CPU, GPU, total.
    auto power = [](SensorF32 cpu, SensorF32 gpu, SensorF32 total) { return PowerInfo{cpu, gpu, total}; };
    // CPU and GPU values print with one decimal: 45.25 gives 45.2 and 12.06 gives 12.1. The total
    // is a whole number with a tilde. 62.5 gives ~62 while 63.5 gives ~64, so halves go to the
    // even integer. An error total prints "--", not the error's message.
    struct Case {
        PowerInfo p;
        const char* cpu;
        const char* gpu;
        const char* total;
    } cases[] = {
        // As the collector fills it: the CPU package power is never a number.
        {power(SensorF32::not_available(), SensorF32::of(45.25f), SensorF32::of(63.25f)), "N/A", "45.2 W", "~63 W"},
        {power(SensorF32::of(12.0f), SensorF32::of(0.0f), SensorF32::of(62.5f)), "12.0 W", "0.0 W", "~62 W"},
        {power(SensorF32::of(12.06f), SensorF32::of(200.0f), SensorF32::of(63.5f)), "12.1 W", "200.0 W", "~64 W"},
        {power(SensorF32::not_available(), SensorF32::of(30.0f), SensorF32::of(87.6f)), "N/A", "30.0 W", "~88 W"},
        {power(SensorF32::not_available(), SensorF32::not_available(), SensorF32::error("Sensors Not Available")),
         "N/A", "N/A", "--"},
        {power(SensorF32::loading(), SensorF32::admin_required(), SensorF32::loading()), "...", "Admin Req", "..."},
    };
    // All three text functions take the whole PowerInfo, so each case checks all three rows.
    for (const Case& c : cases) {
        EXPECT_EQ(hud::cpu_power_text(c.p), c.cpu);
        EXPECT_EQ(hud::gpu_power_text(c.p), c.gpu);
        EXPECT_EQ(hud::total_power_text(c.p), c.total);
    }
}

// ------------------------------------------------------------------ frames

struct StatusFrame : vorix::testing::TextFrame {
    // 400 is the panel width, so a full-width item is 400 wide and a half gauge is 200.
    StatusFrame() : TextFrame(400, 300) {}
};

TEST_F(StatusFrame, Memory) {
    vorix::sensors::MemorySnapshot m;
    m.total_gb = 16.0f;
    m.used_gb = 8.0f;
    m.available_gb = 8.0f;
    m.usage_percent = 50.0f;
    ui.frame([&] { hud::draw_memory_panel(m); });
    expect_style("Free: 8.0 GB", 10.5f, true, false, pal::kGreyBlue);
    expect_style("Used: 8.0 GB", 10.5f, true, false, pal::kGreyBlue);
    EXPECT_TRUE(right_aligned("Used: 8.0 GB"));
    // The percent keeps a leading space, which pads it to a fixed width.
    expect_style(" 50.0%", 20.0f, true, true, pal::kGreen);
    expect_style("8.0 / 16.0 GB", 13.5f, true, true, pal::kWhiteBlue);
    EXPECT_TRUE(right_aligned("8.0 / 16.0 GB"));
    // The gauge between the rows: track, half fill in green, border.
    const auto fills = rec().of(tk::RecordKind::RectFilled);
    // Index 0 is the gauge track and index 1 its fill. 50 % of the 400 wide area gives the 200
    // checked below.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_FLOAT_EQ(fills[1]->rect.width(), 200.0f);
    EXPECT_FLOAT_EQ(fills[1]->rect.height(), 6.0f);
    EXPECT_EQ(fills[1]->colour, pal::kGreen);
    // The gauge sits at least 4 below the Free/Used row and at least 4 above the percent row.
    EXPECT_GE(fills[0]->rect.min.y, text("Free: 8.0 GB").rect.max.y + 4.0f);
    EXPECT_LE(fills[0]->rect.max.y + 4.0f, text(" 50.0%").rect.min.y);
}

TEST_F(StatusFrame, NetworkWithPingRatesAndAddresses) {
    vorix::sensors::network::NetworkSnapshot n;
    n.interface = "Ethernet";
    n.ping = PingResult::reply(12);
    // Rates are given in bytes per second and shown in bits: 1,500,000 × 8 = 12,000,000 bits, and
    // 125 × 8 = 1000 bits.
    n.download_bps = 1'500'000.0;  // 12.0 Mbps
    n.upload_bps = 125.0;          // 1.0 Kbps
    n.ipv4 = "192.168.1.20";
    n.ipv6 = "fe80::1";
    ui.frame([&] { hud::draw_network_panel(n); });
    expect_style("Ethernet", 12.0f, false, true, pal::kWhiteBlue);
    expect_style("Ping: 12 ms", 12.0f, false, true, pal::kGreen);
    EXPECT_TRUE(right_aligned("Ping: 12 ms"));

    // Two rate blocks, 118 wide and 8 apart: arrow, value right-aligned in its box, bar, unit.
    const auto& down = text("↓");
    const auto& up = text("↑");
    EXPECT_EQ(down.colour, pal::kCyan);
    EXPECT_EQ(up.colour, pal::kGreen);
    EXPECT_EQ(down.style, (tk::TextStyle{13.0f, false, true}));
    // The up block starts one block width plus the gap to the right of the down block: 118 + 8 =
    // 126.
    EXPECT_FLOAT_EQ(up.rect.min.x - down.rect.min.x, 118.0f + 8.0f);
    // Both values are padded to five characters, so " 12.0" and "  1.0" line up in their boxes.
    expect_style(" 12.0", 14.0f, true, true, pal::kCyan);
    expect_style("  1.0", 14.0f, true, true, pal::kGreen);
    // The value's box ends at 12 (arrow) + 2 (gap) + 52 (box) right of the arrow's left edge.
    EXPECT_FLOAT_EQ(text(" 12.0").rect.max.x, down.rect.min.x + 12.0f + 2.0f + 52.0f);
    expect_style("Mbps", 11.5f, false, true, pal::kWhiteBlue);
    expect_style("Kbps", 11.5f, false, true, pal::kWhiteBlue);
    EXPECT_EQ(text("│").colour, pal::kDimBlue);
    // The unit must stay inside its own 118 wide block.
    EXPECT_LE(text("Mbps").rect.min.x, down.rect.min.x + 118.0f);

    expect_style("IPv4: 192.168.1.20", 10.5f, true, false, pal::kGreyBlue);
    expect_style("IPv6: fe80::1", 10.5f, true, false, pal::kDimBlue);
    EXPECT_TRUE(right_aligned("IPv6: fe80::1"));
}

// "--" as the IPv6 address hides that row entirely, while an empty address (further down) still
// draws it. Rates left at their defaults still print a unit ending in "bps".
TEST_F(StatusFrame, NetworkPingErrorAndAddressFallbacks) {
    vorix::sensors::network::NetworkSnapshot n;
    n.interface = "Ethernet / Wi-Fi";
    n.ping = PingResult::failure("Timeout");
    n.ipv4 = "127.0.0.1";
    n.ipv6 = "--";
    ui.frame([&] { hud::draw_network_panel(n); });
    expect_style("Ping: Timeout", 12.0f, false, true, pal::kGreyBlue);
    EXPECT_NE(rec().find_text("IPv4: 127.0.0.1"), nullptr);
    // Every recorded text is scanned, so no label or value may mention IPv6.
    for (const auto& t : rec().texts()) EXPECT_EQ(t.find("IPv6"), std::string::npos) << t;
    EXPECT_NE(rec().find_text("bps"), nullptr);

    // Only the exact "--" string drops the row; this frame replaces the previous recording.
    n.ipv6 = "";  // an empty address is still shown
    ui.frame([&] { hud::draw_network_panel(n); });
    EXPECT_NE(rec().find_text("IPv6: "), nullptr);
}

TEST_F(StatusFrame, UptimeRow) {
    // The panel prints the given text as it is. 93780 s is 86400 (1 d) + 7200 (2 h) + 180 (3 m),
    // which matches that text.
    vorix::sensors::uptime::UptimeInfo u{"1d 2h 3m", "2024-03-01 08:00:00", 93780};
    ui.frame([&] { hud::draw_uptime_panel(u); });
    expect_style("UPTIME:", 12.0f, false, true, pal::kGreyBlue);
    expect_style("1d 2h 3m", 13.5f, true, true, pal::kCyan);
    // The value follows the label on the same row, to the right of its end.
    EXPECT_GT(text("1d 2h 3m").rect.min.x, text("UPTIME:").rect.max.x);
    expect_style("Boot: 2024-03-01 08:00:00", 10.5f, true, false, pal::kDimBlue);
    EXPECT_TRUE(right_aligned("Boot: 2024-03-01 08:00:00"));
}

TEST_F(StatusFrame, DisplaysAndFpsLine) {
    // The fourth field is the rate in Hz and the fifth marks the main display, which adds "[Main]"
    // to its label.
    std::vector<vorix::sensors::monitors::MonitorRate> monitors = {
        {"\\\\.\\DISPLAY1", 2560, 1440, 144, false},
        {"\\\\.\\DISPLAY2", 1920, 1080, 60, true},
    };
    ui.frame([&] { hud::draw_display_fps_panel(monitors); });
    expect_style("Display 1:", 12.0f, false, false, pal::kWhiteBlue);
    expect_style("Display 2 [Main]:", 12.0f, false, false, pal::kWhiteBlue);
    expect_style("2560x1440", 10.5f, true, false, pal::kGreyBlue);
    expect_style("144 Hz", 13.5f, true, true, pal::kCyan);
    EXPECT_TRUE(right_aligned("60 Hz"));
    // Displays are stacked in list order, the first above the second.
    EXPECT_LT(text("Display 1:").rect.max.y, text("Display 2 [Main]:").rect.min.y);
    expect_style("Active Game FPS:", 12.0f, false, true, pal::kGreyBlue);
    expect_style("Standby", 10.5f, false, false, pal::kDimBlue);
    EXPECT_TRUE(right_aligned("Standby"));

    // No monitors: only the FPS line.
    ui.frame([&] { hud::draw_display_fps_panel({}); });
    // With an empty list, the exact text list shows that no display rows or headers are drawn.
    EXPECT_EQ(rec().texts(), (std::vector<std::string>{"Active Game FPS:", "Standby"}));
}

TEST_F(StatusFrame, HardwareDefaultRateShowsAsTheMonitorListDoes) {
    // 0 and 1 mean "the hardware's default": the monitor list logs 60 Hz for such a display.
    const std::vector<vorix::sensors::monitors::MonitorRate> monitors = {
        {"\\\\.\\DISPLAY1", 1920, 1080, 0, true},
        {"\\\\.\\DISPLAY2", 1920, 1080, 1, false},
        {"\\\\.\\DISPLAY3", 1920, 1080, 2, false},
    };
    // Only texts ending in " Hz" are collected, in draw order, so each rate lines up with its
    // display.
    ui.frame([&] { hud::draw_display_fps_panel(monitors); });
    std::vector<std::string> rates;
    for (const auto& t : rec().texts()) {
        if (t.ends_with(" Hz")) rates.push_back(t);
    }
    // Only 0 and 1 become 60; a rate of 2 is shown as it is.
    EXPECT_EQ(rates, (std::vector<std::string>{"60 Hz", "60 Hz", "2 Hz"}));
}

TEST_F(StatusFrame, StandbyShowsItsHintOnHover) {
    ui.frame([&] { hud::draw_display_fps_panel({}); });
    // The first frame gives the Standby text's position; the mouse then moves to its centre.
    ui.move_mouse(text("Standby").rect.center());
    // run_input draws with the pending mouse move applied, so the hover is seen in this frame.
    ui.run_input([&] { hud::draw_display_fps_panel({}); });
    bool tooltip = false;
    const ImDrawData* data = ui.draw_data();
    for (int i = 0; i < data->CmdListsCount; ++i) {
        const char* owner = data->CmdLists[i]->_OwnerName;
        // A tooltip is found by the owner name of a draw list containing "Tooltip", as Dear ImGui
        // names its tooltip windows.
        tooltip |= owner != nullptr && std::string_view(owner).find("Tooltip") != std::string_view::npos;
    }
    EXPECT_TRUE(tooltip);
}

TEST_F(StatusFrame, BatteryBodies) {
    BatteryInfo b;
    b.present = true;
    b.percent = 19.6f;
    b.remaining_seconds = 3725;
    ui.frame([&] { hud::draw_battery_panel(b); });
    // 19.6 prints as " 20%", rounded and padded to width. The colour is still red because the
    // colour rule uses the unrounded 19.6.
    expect_style(" 20%", 15.5f, true, true, pal::kRed);
    expect_style("DISCHARGING", 10.5f, false, true, pal::kRed);
    expect_style("Remaining: 1h 2m", 10.5f, true, false, pal::kGreyBlue);
    const auto fills = rec().of(tk::RecordKind::RectFilled);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1]->colour, pal::kRed);
    // The fill width uses the unrounded percent: 400 × 0.196 = 78.4.
    EXPECT_NEAR(fills[1]->rect.width(), 400.0f * 0.196f, 1e-3f);

    b.charging = true;
    b.percent = 5.0f;
    // Without a remaining time the third row is left out; only the percent and the state are
    // drawn.
    b.remaining_seconds.reset();
    ui.frame([&] { hud::draw_battery_panel(b); });
    expect_style("  5%", 15.5f, true, true, pal::kGreen);
    expect_style("CHARGING", 10.5f, false, true, pal::kGreen);
    EXPECT_EQ(rec().texts().size(), 2u);  // no remaining row

    // An absent battery draws nothing at all, not even a frame or a gauge.
    b.present = false;
    ui.frame([&] { hud::draw_battery_panel(b); });
    EXPECT_TRUE(rec().records.empty());
}

TEST_F(StatusFrame, PowerPanelRows) {
    PowerInfo p{SensorF32::not_available(), SensorF32::of(45.25f), SensorF32::of(63.5f)};
    float control_height = 0.0f;
    ui.frame([&] {
        // The control height is read inside the frame, where the current style and font apply.
        control_height = ImGui::GetFrameHeight();
        hud::draw_power_panel(p);
    });
    expect_style("CPU Package Power:", 12.0f, false, false, pal::kGreyBlue);
    expect_style("GPU Power (dGPU):", 12.0f, false, false, pal::kGreyBlue);
    expect_style("System Total (Est):", 12.0f, false, false, pal::kOrange);
    expect_style("N/A", 12.0f, true, true, pal::kCyan);
    expect_style("45.2 W", 12.0f, true, true, pal::kGreen);
    expect_style("~64 W", 13.5f, true, true, pal::kOrange);
    for (const char* value : {"N/A", "45.2 W", "~64 W"}) EXPECT_TRUE(right_aligned(value)) << value;
    // Rows at least a control high, 2 apart; the separator between the GPU and the total rows.
    EXPECT_GE(text("GPU Power (dGPU):").rect.min.y - text("CPU Package Power:").rect.min.y,
              control_height + 2.0f);
    // Exactly one line is drawn, and it is the separator.
    const auto lines = rec().of(tk::RecordKind::Line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FLOAT_EQ(lines[0]->rect.width(), 400.0f);
    // The separator is more than 4 below the GPU row and more than 2 above the total row.
    EXPECT_GT(lines[0]->rect.min.y, text("GPU Power (dGPU):").rect.max.y + 4.0f);
    EXPECT_LT(lines[0]->rect.max.y + 2.0f, text("System Total (Est):").rect.min.y);

    // Before the first snapshot every row shows the loading text.
    ui.frame([&] { hud::draw_power_panel(PowerInfo{}); });
    // A default PowerInfo holds loading values in all three fields, so "..." appears exactly three
    // times.
    int loading = 0;
    for (const auto& t : rec().texts()) loading += t == "...";
    EXPECT_EQ(loading, 3);
}

}  // namespace
