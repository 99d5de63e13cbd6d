/*
 * Shows a window with the SMART health record of one drive letter. show_smart_window finds the
 * record through find_smart_record and opens a single window reused for every drive;
 * smart_window_body draws a heading with a status badge, a separator, and then either a notice
 * with a refresh button driven by ProbeControl, or framed sections for health, hardware, USB
 * bridge and provider data. DetailGrid collects label and value pairs and then draws them as two
 * aligned columns. Each device-supplied string passes through shown() before it is drawn, which
 * cuts it to kMaxReportText, and the trace log is limited to kMaxTraceLines lines.
 */
#include "ui/widgets/smart_detail.h"

#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "util/utf16.h"

#include <fmt/format.h>

#include <imgui_internal.h>

#include <algorithm>

namespace vorix::ui::widgets {

namespace tk = toolkit;
using namespace hud::palette;
using sensors::disk::DiskHealthData;
using sensors::disk::DriveLetter;
using sensors::disk::HealthStatus;
using sensors::disk::ProviderDiagnostic;

namespace {

// Everything after ### is the window's id, so the visible title can change with the drive while
// the id stays the same.
constexpr const char* kWindowId = "###smart_detail_window";
constexpr const char* kTraceTitle = "▶ 診断実行トレースログ (DIAGNOSTIC TRACE)";
constexpr tk::Color kTraceGreen = tk::Color::rgb(120, 220, 160);
constexpr float kGridColumnGap = 16.0f;
constexpr float kGridRowGap = 4.0f;

// Cuts report text to kMaxReportText with util::truncate_utf8.
std::string shown(std::string_view report_text) { return util::truncate_utf8(report_text, kMaxReportText); }

tk::RichText grid_label(const char* text) { return tk::RichText(text, 10.5f, kGreyBlue); }
tk::RichText grid_value(std::string text, tk::Color colour) {
    return tk::RichText(std::move(text), 10.5f, colour).mono();
}

// Every section frame spans the full width with a 6 corner radius; only the colours, stroke width
// and margin vary.
tk::FrameStyle section_box(tk::Color fill, float stroke_width, tk::Color stroke, float margin) {
    tk::FrameStyle style;
    style.fill = fill;
    style.stroke = tk::Stroke{stroke_width, stroke};
    style.rounding = 6.0f;
    style.inner_margin = margin;
    style.full_width = true;
    return style;
}

void section_title(const char* title) {
    tk::label(tk::RichText(title, 10.5f, kCyan).mono().strong());
    tk::space(4.0f);
}

// Places the cursor so that an item `width` wide is centred in the available width.
void centre_next(float width) {
    // When the item is as wide as the space or wider, the cursor is left alone and the item starts
    // at the left edge. With 300 available and a width of 100, the cursor moves right by 100.
    const float avail = tk::available_width();
    if (avail > width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - width) * 0.5f);
}

void centred_label(const tk::RichText& text) {
    centre_next(tk::text_size(text).x);
    tk::label(text);
}

// ------------------------------------------------------------------ sections

void smart_temperature_row(const DiskHealthData& disk) {
    tk::HudRow row;
    row.left().label(tk::RichText("現在温度:", 11.0f, kGreyBlue));
    if (disk.temperature_celsius) {
        const float t = *disk.temperature_celsius;
        row.left().label(tk::RichText(fmt::format("{:.1f} °C", t), 13.5f, smart_temperature_colour(t)).mono().strong());
        // The raw value is shown only next to a converted temperature, never on its own.
        if (disk.raw_temperature)
            row.left().label(tk::RichText(fmt::format("(Raw: {})", *disk.raw_temperature), 10.0f, kGreyBlue).mono());
    } else {
        // The placeholder row is drawn in place of the value when no temperature was read.
        row.left().label(tk::RichText("--.- °C (未取得)", 12.0f, kGreyBlue).mono());
    }
}

void smart_sensor_row(const DiskHealthData& disk) {
    tk::HudRow row;
    row.left().label(tk::RichText("個別センサ:", 10.5f, kGreyBlue));
    // Sensors are labelled from 1, so the first is S1.
    for (std::size_t i = 0; i < disk.temperature_sensors.size(); ++i) {
        const float t = disk.temperature_sensors[i];
        row.left().label(
            tk::RichText(fmt::format("[S{}: {:.0f}°C]", i + 1, t), 10.0f, smart_temperature_colour(t)).mono());
    }
}

void smart_life_row(std::uint8_t wear) {
    // Any wear above 100 clamps the remaining life to 0 instead of wrapping.
    const unsigned remaining = wear <= 100 ? 100u - wear : 0u;
    // A remaining life of 10 or less is red and 30 or less is orange. Wear 75 gives 25 remaining,
    // orange, and a bar filled to 0.25.
    const tk::Color colour = remaining <= 10 ? kRed : remaining <= 30 ? kOrange : kGreen;
    {
        tk::HudRow row;
        row.left().label(tk::RichText("SSD 残り寿命:", 11.0f, kGreyBlue));
        row.left().label(tk::RichText(fmt::format("{}%", remaining), 12.5f, colour).mono().strong());
        row.left().label(tk::RichText(fmt::format("(使用率: {}%)", wear), 10.0f, kGreyBlue).mono());
    }
    hud::paint_bar_gauge(std::min(static_cast<float>(remaining) / 100.0f, 1.0f), colour, 6.0f);
}

// The temperature row is always drawn; the sensor, life and NVMe rows appear only when their data
// exists.
void smart_health_section(const DiskHealthData& disk) {
    section_title("HEALTH & TEMPERATURE METRICS");
    smart_temperature_row(disk);
    if (!disk.temperature_sensors.empty()) {
        tk::space(2.0f);
        smart_sensor_row(disk);
    }
    if (disk.wear_percentage) {
        tk::space(4.0f);
        smart_life_row(*disk.wear_percentage);
    }
    if (disk.critical_warning) {
        tk::space(4.0f);
        tk::HudRow row;
        row.left().label(tk::RichText("NVMe 警告状態:", 11.0f, kGreyBlue));
        row.left().label(nvme_warning_text(*disk.critical_warning));
    }
}

void smart_hardware_section(const DiskHealthData& disk) {
    section_title("HARDWARE & INTERFACE SPECS");
    DetailGrid grid;
    disk_hardware_details(grid, disk);
    grid.draw();
}

void smart_usb_section(const DiskHealthData& disk) {
    section_title("USB BRIDGE & CONTROLLER INFO");
    DetailGrid grid;
    usb_bridge_details(grid, disk);
    grid.draw();
}

void smart_attribute_row(const ProviderDiagnostic& d) {
    {
        tk::HudRow row;
        row.left().label(tk::RichText("• " + shown(d.provider_name), 10.0f, kCyan).mono());
        if (d.attribute_id)
            row.left().label(tk::RichText(fmt::format("[Attr ID: {}]", *d.attribute_id), 9.5f, kWhiteBlue).mono());
        if (d.raw_value) row.left().label(tk::RichText(fmt::format("[Raw: {}]", *d.raw_value), 9.5f, kOrange).mono());
        if (d.scsi_op_code)
            row.left().label(tk::RichText(fmt::format("[SCSI: 0x{:02X}]", *d.scsi_op_code), 9.5f, kGreyBlue).mono());
    }
    if (!d.detail.empty()) tk::label(tk::RichText("  " + shown(d.detail), 9.0f, kGreyBlue).mono());
}

void smart_provider_section(const DiskHealthData& disk) {
    section_title("DIAGNOSTIC PROVIDER & SMART ATTRIBUTES");
    {
        tk::HudRow row;
        row.left().label(tk::RichText("取得プロバイダ:", 10.5f, kGreyBlue));
        // An empty provider name shows a fallback label instead of an empty value.
        const std::string name = disk.provider_name.empty() ? "None / Fallback" : shown(disk.provider_name);
        row.left().label(tk::RichText(name, 10.5f, kGreen).mono().strong());
    }
    const auto successes = successful_diagnostics(disk.provider_diagnostics);
    // Only diagnostics whose result is exactly "SUCCESS" get attribute rows; with none, the
    // section ends after the provider line.
    if (successes.empty()) return;
    tk::space(4.0f);
    for (const ProviderDiagnostic* d : successes) smart_attribute_row(*d);
}

void smart_health_badge(DriveLetter letter, const DiskHealthData* disk) {
    // A null record gives one fallback name and a record with an empty model gives another;
    // otherwise the model is shown, cut by shown().
    const std::string name = disk == nullptr           ? "Unknown Storage Device"
                             : disk->model.empty()     ? "Standard Storage Device"
                                                       : shown(disk->model);
    const std::string letter_text = sensors::disk::drive_letter_text(letter);
    const HealthBadge badge = health_badge(disk ? std::optional(disk->health_status) : std::nullopt);

    tk::HudRow row;
    // The heading block: its size is that of its labels stacked with the vertical spacing.
    const tk::RichText title = tk::RichText(fmt::format("{}: {}", letter_text, name), 13.5f, kWhiteBlue).strong();
    ImVec2 heading = tk::text_size(title);
    if (disk != nullptr && !disk->timestamp.empty()) {
        // This size must match what smart_drive_heading draws: the title, then when the timestamp
        // is non-empty the vertical item spacing and the 9.5 mono stamp. The style given here is
        // the same size and mono flag as the stamp label.
        const ImVec2 stamp = tk::text_size(fmt::format("最終更新: {}", shown(disk->timestamp)), {9.5f, true, false});
        heading = ImVec2(std::max(heading.x, stamp.x), heading.y + ImGui::GetStyle().ItemSpacing.y + stamp.y);
    }
    row.left().custom(heading, [&](const tk::Rect&) { smart_drive_heading(letter_text, name, disk); });
    const ImVec2 text = tk::text_size(badge.text, {10.5f, true, false});
    // The reserved size adds the same 14 by 5 padding that paint_status_badge allocates, so the
    // badge fills the space the row gives it.
    row.right().custom(ImVec2(text.x + 14.0f, text.y + 5.0f),
                       [&](const tk::Rect&) { paint_status_badge(badge.text, badge.colour, badge.colour, badge.fill); });
}

}  // namespace

// ------------------------------------------------------------------ small pieces

const DiskHealthData* find_smart_record(const app::SmartRecordsByLetter& smart_by_letter, DriveLetter letter) {
    // An entry stored directly under the letter wins; otherwise every non-null record is searched
    // for the letter in its drive_letters, uppercased. The first match found is returned, and null
    // means no record.
    if (auto it = smart_by_letter.find(letter); it != smart_by_letter.end() && it->second) return it->second.get();
    for (const auto& [key, disk] : smart_by_letter) {
        if (!disk) continue;
        for (DriveLetter l : disk->drive_letters)
            if (sensors::disk::ascii_upper(l) == letter) return disk.get();
    }
    return nullptr;
}

HealthBadge health_badge(std::optional<HealthStatus> status) {
    // An empty status falls to Unavailable and gets the pending badge.
    switch (status.value_or(HealthStatus::Unavailable)) {
        case HealthStatus::Healthy:
            return {"● 正常 (HEALTHY)", tk::Color::rgb(0, 255, 157), tk::Color::unmultiplied(0, 255, 136, 35)};
        case HealthStatus::Caution:
            return {"▲ 注意 (CAUTION)", tk::Color::rgb(255, 170, 0), tk::Color::unmultiplied(255, 170, 0, 35)};
        case HealthStatus::Critical:
            return {"✖ 異常 (CRITICAL)", tk::Color::rgb(255, 34, 85), tk::Color::unmultiplied(255, 50, 50, 45)};
        case HealthStatus::Unavailable: break;
    }
    return {"○ 取得中 / N/A", tk::Color::rgb(120, 160, 190), tk::Color::unmultiplied(100, 120, 150, 25)};
}

void paint_status_badge(std::string_view text, tk::Color text_colour, tk::Color outline, tk::Color fill) {
    const tk::RichText t = tk::RichText(std::string(text), 10.5f, text_colour).mono();
    const ImVec2 size = tk::text_size(t);
    // The box is the text plus 14 by 5; the text sits at 7 and 2.5, half of each padding, so it is
    // centred in the box.
    const tk::Rect r = tk::allocate(ImVec2(size.x + 14.0f, size.y + 5.0f), tk::Sense::Hover).rect;
    tk::paint_rect_filled(r, 4.0f, fill);
    tk::paint_rect_stroke(r, 4.0f, tk::Stroke{0.8f, outline});
    // Empty text still draws the box and its outline.
    if (!t.text.empty()) tk::paint_text(ImVec2(r.min.x + 7.0f, r.min.y + 2.5f), tk::kLeftTop, t);
}

std::vector<std::string> format_drive_roots(const std::vector<DriveLetter>& letters) {
    std::vector<std::string> roots;
    roots.reserve(letters.size());
    // Drive C gives "C:\".
    for (DriveLetter l : letters) roots.push_back(sensors::disk::drive_letter_text(l) + ":\\");
    return roots;
}

// The pointers point into `diagnostics` and stay valid only while that vector is neither changed
// nor destroyed.
std::vector<const ProviderDiagnostic*> successful_diagnostics(const std::vector<ProviderDiagnostic>& diagnostics) {
    std::vector<const ProviderDiagnostic*> out;
    for (const ProviderDiagnostic& d : diagnostics)
        if (d.result == "SUCCESS") out.push_back(&d);
    return out;
}

tk::RichText nvme_warning_text(std::uint8_t warning) {
    // Zero is the only value shown in green.
    if (warning == 0) return tk::RichText("0x00 (正常・重大な警告なし)", 11.0f, kGreen).mono();
    static constexpr const char* kNames[] = {"予備領域低下", "温度閾値超過", "NVMサブシステム劣化", "読み取り専用モード",
                                             "揮発性バックアップ故障"};
    std::string names;
    // Bits 0 to 4 are named in bit order. 0x05 names entries 0 and 2; bits above 4 appear only in
    // the hex value.
    for (unsigned bit = 0; bit < 5; ++bit) {
        if ((warning & (1u << bit)) == 0) continue;
        if (!names.empty()) names += ", ";
        names += kNames[bit];
    }
    return tk::RichText(fmt::format("0x{:02X} ({})", warning, names), 11.0f, kRed).mono().strong();
}

tk::Color smart_temperature_colour(float celsius) {
    // 60 or more is red, 50 up to 60 is orange, and anything lower is cyan: 55 gives orange.
    if (celsius >= 60.0f) return kRed;
    if (celsius >= 50.0f) return kOrange;
    return kCyan;
}

// ------------------------------------------------------------------ grids

void DetailGrid::row(tk::RichText label, tk::RichText value) { rows_.emplace_back(std::move(label), std::move(value)); }

// Two passes: the first finds the widest label, so that every value starts at the same x. With
// labels 80 and 120 wide, all values start 136 to the right of the row start.
void DetailGrid::draw() const {
    if (rows_.empty()) return;
    float label_width = 0.0f;
    for (const auto& [label, value] : rows_) label_width = std::max(label_width, tk::text_size(label).x);
    tk::ScopedItemSpacing spacing(0.0f, kGridRowGap);
    ImGui::BeginGroup();
    for (const auto& [label, value] : rows_) {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        const float height = std::max(tk::text_size(label).y, tk::text_size(value).y);
        tk::label(label);
        ImGui::SetCursorScreenPos(ImVec2(start.x + label_width + kGridColumnGap, start.y));
        tk::label(value);
        // The next row starts below the taller of label and value, plus the row gap.
        ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + height + kGridRowGap));
    }
    // Back over the last row gap: the group ends at the last row.
    ImGui::GetCurrentWindow()->DC.CursorPos.y -= kGridRowGap;
    ImGui::EndGroup();
}

void disk_hardware_details(DetailGrid& grid, const DiskHealthData& disk) {
    // The physical drive and bus type rows are always added; every other row appears only when its
    // field is set.
    grid.row(grid_label("物理ドライブ:"), grid_value(fmt::format("\\\\.\\PhysicalDrive{}", disk.physical_drive), kWhiteBlue));
    if (!disk.serial_number.empty()) grid.row(grid_label("シリアル番号:"), grid_value(shown(disk.serial_number), kWhiteBlue));
    if (!disk.firmware_revision.empty())
        grid.row(grid_label("ファームウェア:"), grid_value(shown(disk.firmware_revision), kWhiteBlue));
    grid.row(grid_label("バスタイプ:"), grid_value(disk.bus_type.empty() ? "Unknown" : shown(disk.bus_type), kCyan));
    // A protocol of "Unknown" is left out like an empty one.
    if (!disk.internal_protocol.empty() && disk.internal_protocol != "Unknown")
        grid.row(grid_label("内部プロトコル:"), grid_value(shown(disk.internal_protocol), kCyan));
    std::string roots;
    for (const std::string& root : format_drive_roots(disk.drive_letters)) {
        if (!roots.empty()) roots += ", ";
        roots += root;
    }
    if (!roots.empty()) grid.row(grid_label("関連ボリューム:"), grid_value(shown(roots), kWhiteBlue));
}

void usb_bridge_details(DetailGrid& grid, const DiskHealthData& disk) {
    if (!disk.bridge_vendor.empty())
        grid.row(grid_label("ブリッジ製造元:"), grid_value(shown(disk.bridge_vendor), kCyan).strong());
    // The row appears when either id is known; a missing id shows as "----", and a vid of 4660
    // shows as "1234".
    if (disk.vid || disk.pid) {
        auto id = [](std::optional<std::uint16_t> v) { return v ? fmt::format("{:04X}", *v) : std::string("----"); };
        grid.row(grid_label("USB VID / PID:"),
                 grid_value(fmt::format("VID: 0x{} / PID: 0x{}", id(disk.vid), id(disk.pid)), kWhiteBlue));
    }
}

// ------------------------------------------------------------------ heading, notice, trace

void smart_drive_heading(std::string_view letter, std::string_view device_name, const DiskHealthData* disk) {
    // The group makes the title and the stamp one item, the size smart_health_badge reserves for
    // it.
    ImGui::BeginGroup();
    tk::label(tk::RichText(fmt::format("{}: {}", letter, device_name), 13.5f, kWhiteBlue).strong());
    if (disk != nullptr && !disk->timestamp.empty())
        tk::label(tk::RichText(fmt::format("最終更新: {}", shown(disk->timestamp)), 9.5f, kGreyBlue).mono());
    ImGui::EndGroup();
}

void smart_pending_notice(std::string_view letter, const ProbeControl& probe) {
    centred_label(
        tk::RichText(fmt::format("ドライブ {}: のSMART情報は現在取得待機中または未検出です", letter), 12.0f, kOrange).strong());
    tk::space(4.0f);
    centred_label(tk::RichText("※バックグラウンド定期監視による更新をお待ちいただくか、\n"
                               "設定画面から「今すぐSMART情報を更新」を実行してください。",
                               10.5f, kGreyBlue));
    tk::space(8.0f);
    // While the probe is busy, a status line replaces the button; an unset busy callback counts as
    // not busy.
    if (probe.busy && probe.busy()) {
        centred_label(tk::RichText("⚡ バックグラウンドでSMART情報を取得しています...", 11.0f, kCyan).mono());
        return;
    }
    tk::ButtonOptions button;
    button.label = tk::RichText("今すぐSMART情報を更新", 11.0f, kWhiteBlue);
    button.fill = tk::Color::unmultiplied(0, 136, 255, 60);
    button.stroke = tk::Stroke{1.0f, kCyan};
    button.rounding = 4.0f;
    button.id = "smart_refresh";
    centre_next(tk::button_size(button).x);
    // The probe thread may have started in the meantime: ask again before sending.
    if (tk::button(button) && !(probe.busy && probe.busy()) && probe.request) probe.request();
}

void smart_trace_log(const DiskHealthData& disk) {
    tk::FrameStyle style;
    style.fill = tk::Color::unmultiplied(4, 6, 12, 230);
    style.stroke = tk::Stroke{0.5f, tk::Color::unmultiplied(0, 136, 255, 30)};
    style.rounding = 4.0f;
    style.inner_margin = 8.0f;
    style.full_width = true;
    tk::frame(style, [&] {
        // Only the first kMaxTraceLines entries are shown; later ones are dropped.
        const std::size_t n = std::min(disk.diagnostic_log.size(), kMaxTraceLines);
        for (std::size_t i = 0; i < n; ++i)
            tk::label(tk::RichText(shown(disk.diagnostic_log[i]), 9.0f, kTraceGreen).mono());
    });
}

// ------------------------------------------------------------------ window

void smart_window_body(DriveLetter letter, const DiskHealthData* disk, const ProbeControl& probe) {
    tk::ScopedItemSpacing spacing(0.0f, 8.0f);
    smart_health_badge(letter, disk);
    tk::space(2.0f);
    // A 1-high strip reserves space in the layout, and the separator is painted along its top
    // edge.
    const tk::Rect strip = tk::allocate(ImVec2(std::max(tk::available_width(), 0.0f), 1.0f), tk::Sense::Hover).rect;
    tk::paint_line(strip.min, ImVec2(strip.max.x, strip.min.y), tk::Stroke{0.6f, tk::Color::unmultiplied(0, 180, 255, 40)});
    tk::space(2.0f);

    // With no record, only the notice frame is drawn and none of the data sections.
    if (disk == nullptr) {
        tk::frame(section_box(tk::Color::unmultiplied(16, 20, 32, 200), 1.0f, tk::Color::unmultiplied(255, 170, 0, 70), 16.0f),
                  [&] { smart_pending_notice(sensors::disk::drive_letter_text(letter), probe); });
        return;
    }
    tk::frame(section_box(tk::Color::unmultiplied(12, 22, 38, 180), 0.8f, tk::Color::unmultiplied(0, 180, 255, 70), 10.0f),
              [&] { smart_health_section(*disk); });
    tk::frame(section_box(tk::Color::unmultiplied(12, 18, 30, 180), 0.6f, tk::Color::unmultiplied(0, 136, 255, 50), 10.0f),
              [&] { smart_hardware_section(*disk); });
    // OR-ing 0x20 lowercases ASCII letters, so "USB", "usb" and "Usb" all match the lowercase
    // literal; the length must be exactly 3.
    const bool usb = disk->bus_type.size() == 3 && std::equal(disk->bus_type.begin(), disk->bus_type.end(), "usb",
                                                               [](char a, char b) { return (a | 0x20) == b; });
    // The USB section also appears for a non-USB bus when a bridge vendor or a vid is present; a
    // pid alone does not show it.
    if (usb || !disk->bridge_vendor.empty() || disk->vid)
        tk::frame(section_box(tk::Color::unmultiplied(16, 24, 38, 180), 0.6f, tk::Color::unmultiplied(0, 180, 255, 60), 10.0f),
                  [&] { smart_usb_section(*disk); });
    if (!disk->provider_diagnostics.empty() || !disk->provider_name.empty())
        tk::frame(section_box(tk::Color::unmultiplied(10, 16, 28, 180), 0.6f, tk::Color::unmultiplied(0, 136, 255, 45), 10.0f),
                  [&] { smart_provider_section(*disk); });
    // The trace header appears only when the log has lines, and its body is drawn only while the
    // header is open.
    if (!disk->diagnostic_log.empty() &&
        tk::collapsing_header(tk::RichText(kTraceTitle, 10.0f, kGreyBlue).mono(), kTraceTitle))
        smart_trace_log(*disk);
}

void show_smart_window(app::AppState& state) {
    if (!state.smart_window_drive) return;
    // The stored letter is uppercased before the lookup, matching the uppercase comparison in
    // find_smart_record.
    const DriveLetter letter = sensors::disk::ascii_upper(*state.smart_window_drive);
    const DiskHealthData* disk = find_smart_record(state.smart_by_letter, letter);

    const tk::Rect screen = tk::screen_rect();
    // Position and size apply only when the window is first used; after that the place and size
    // the user chose are kept.
    ImGui::SetNextWindowPos(ImVec2(std::max(screen.min.x + 40.0f, 20.0f), std::max(screen.min.y + 60.0f, 40.0f)),
                            ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(500.0f, 420.0f), ImGuiCond_FirstUseEver);
    // The three style variables and two colours apply while Begin draws the window frame. They are
    // popped right after it, so the body uses the normal style, and the pop counts must stay equal
    // to these pushes.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(14.0f, 14.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 8.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.2f);
    ImGui::PushStyleColor(ImGuiCol_Border, kCyan.to_imgui());
    ImGui::PushStyleColor(ImGuiCol_WindowBg, tk::Color::premultiplied(8, 14, 24, 248).to_imgui());
    // The title carries the letter; the id after ### keeps one window, with one remembered
    // place and size, for every drive.
    const std::string title =
        fmt::format("◆ SMART DIAGNOSTIC - DRIVE [{}:] ◆{}", sensors::disk::drive_letter_text(letter), kWindowId);
    bool open = true;
    bool visible = false;
    {
        // The font scope covers only Begin, so only the title bar uses it.
        tk::ScopedText title_font(tk::TextStyle{13.0f, false, true}, kCyan);
        tk::take_glyphs_for(title);
        visible = ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse);
    }
    ImGui::PopStyleColor(2);
    ImGui::PopStyleVar(3);
    if (visible) {
        ProbeControl probe;
        // Both lambdas capture state by reference and are used only while the body is drawn in
        // this frame.
        probe.busy = [&state] { return state.smart_probe.is_busy(); };
        probe.request = [&state] { state.smart_probe.request(); };
        tk::ScrollArea scroll("##smart_detail_scroll");
        smart_window_body(letter, disk, probe);
    }
    // End is called even when Begin returned false, as Dear ImGui requires after every Begin.
    ImGui::End();
    // Closing the window clears the drive, so the next frame returns at the first check.
    if (!open) state.smart_window_drive.reset();
}

}  // namespace vorix::ui::widgets
