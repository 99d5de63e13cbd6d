/*
 * Checks the SMART detail view at three levels: pure helpers, the window body and the window. The
 * helpers turn a report into a badge, temperature colour, NVMe warning text, drive roots,
 * successful diagnostics and a record lookup. Fixed reports built by small functions are drawn
 * through smart_window_body into a TextFrame, whose draw records are checked for text, size, style
 * flags and colour. The body's refresh and busy state go through a ProbeControl whose two
 * callbacks read a test flag and count requests. The window tests drive show_smart_window in a
 * HeadlessUi and find the ImGui window by the fixed id after "###" in its name.
 */
#include "support/headless_ui.h"
#include "support/hud_state.h"
#include "support/text_frame.h"
#include "ui/hud/palette.h"
#include "ui/widgets/smart_detail.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

namespace {

namespace tk = vorix::ui::toolkit;
namespace pal = vorix::ui::hud::palette;
namespace w = vorix::ui::widgets;
using vorix::sensors::disk::DiskHealthData;
using vorix::sensors::disk::DriveLetter;
using vorix::sensors::disk::ProviderDiagnostic;
using H = vorix::sensors::disk::HealthStatus;

// Builds a provider entry; attribute id, raw value and opcode stay unset unless the caller fills
// them.
ProviderDiagnostic diagnostic(std::string provider, std::string result, std::string detail = {}) {
    ProviderDiagnostic d;
    d.provider_name = std::move(provider);
    d.result = std::move(result);
    d.detail = std::move(detail);
    return d;
}

// ---- the fixed reports

DiskHealthData healthy_nvme() {
    // Fills every section of the view: identity, sensors, wear, warning, two drive letters, a
    // mixed diagnostics list and a trace log.
    DiskHealthData d;
    d.physical_drive = 0;
    d.drive_letters = {'C', 'D'};
    d.model = "Samsung SSD 980 PRO 1TB";
    d.serial_number = "S5GXNF0R123456";
    d.firmware_revision = "5B2QGXA7";
    d.bus_type = "NVMe";
    d.internal_protocol = "NVMe";
    d.provider_name = "NVMe Multi";
    d.health_status = H::Healthy;
    d.temperature_celsius = 42.0f;
    d.raw_temperature = 315;
    // 49.9 prints as 50 but stays under the 50 degree colour step, while 50.0 crosses it.
    d.temperature_sensors = {42.0f, 49.9f, 50.0f};
    d.wear_percentage = 0;
    d.critical_warning = 0;
    auto ok = diagnostic("NVMe Multi", "SUCCESS", "health log 512 bytes");
    ok.attribute_id = 194;
    ok.raw_value = 315;
    ok.scsi_op_code = 0xA1;
    // Only the middle entry counts as successful. The failed one and the lower-case "success" are
    // left out of the view.
    d.provider_diagnostics = {diagnostic("Windows Storage", "FAILED", "error 50"), ok,
                              diagnostic("ATA SMART", "success")};
    d.diagnostic_log = {"=== PhysicalDrive0 ===", "[Windows Storage] FAILED", "[NVMe Multi] SUCCESS 42.0C"};
    d.timestamp = "12:34:56";
    return d;
}

DiskHealthData caution_sata() {
    // Wear 70 leaves 30% life, shown in orange. The protocol spelled exactly "Unknown" is hidden,
    // and the report has no diagnostics and no trace log.
    DiskHealthData d;
    d.physical_drive = 1;
    d.drive_letters = {'E'};
    d.model = "CT1000MX500SSD1";
    d.bus_type = "SATA";
    d.internal_protocol = "Unknown";
    d.health_status = H::Caution;
    d.temperature_celsius = 55.5f;
    d.wear_percentage = 70;
    return d;
}

DiskHealthData critical_nvme() {
    // No drive letters, so the volume row is left out. Wear 130 exceeds 100 and must floor
    // remaining life at 0%. Warning 0x05 sets bits 0 and 2.
    DiskHealthData d;
    d.physical_drive = 2;
    d.model = "SAMSUNG MZVL2512HCJQ-00B00";
    d.bus_type = "NVMe";
    d.health_status = H::Critical;
    d.temperature_celsius = 60.0f;
    d.wear_percentage = 130;
    d.critical_warning = 0x05;
    return d;
}

DiskHealthData unavailable_disk() {
    // An empty model and bus type make the view use its fallback texts. The lower-case protocol
    // "unknown" is still shown.
    DiskHealthData d;
    d.physical_drive = 3;
    d.drive_letters = {'F'};
    d.bus_type = "";
    d.internal_protocol = "unknown";
    d.health_status = H::Unavailable;
    return d;
}

DiskHealthData usb_bridge() {
    // Vendor and vid are set but pid is not, so the id row prints dashes for the pid.
    DiskHealthData d;
    d.physical_drive = 4;
    d.drive_letters = {'G'};
    d.model = "WD Elements 25A2";
    d.bus_type = "USB";
    d.bridge_vendor = "ASMedia";
    d.vid = 0x174C;
    d.health_status = H::Healthy;
    d.temperature_celsius = 35.0f;
    return d;
}

// ---- pure pieces

TEST(SmartPieces, BadgesTemperatureColoursAndWarnings) {
    // An empty optional gets the same grey badge as Unavailable.
    struct Badge {
        std::optional<H> status;
        const char* text;
        tk::Color colour;
    } badges[] = {
        {H::Healthy, "● 正常 (HEALTHY)", tk::Color::rgb(0, 255, 157)},
        {H::Caution, "▲ 注意 (CAUTION)", tk::Color::rgb(255, 170, 0)},
        {H::Critical, "✖ 異常 (CRITICAL)", tk::Color::rgb(255, 34, 85)},
        {H::Unavailable, "○ 取得中 / N/A", tk::Color::rgb(120, 160, 190)},
        {std::nullopt, "○ 取得中 / N/A", tk::Color::rgb(120, 160, 190)},
    };
    for (const Badge& b : badges) {
        EXPECT_STREQ(w::health_badge(b.status).text, b.text);
        EXPECT_EQ(w::health_badge(b.status).colour, b.colour);
    }
    EXPECT_EQ(w::health_badge(H::Critical).fill, tk::Color::unmultiplied(255, 50, 50, 45));

    // Below 50 is cyan, 50 up to under 60 is orange, and 60 and above is red.
    EXPECT_EQ(w::smart_temperature_colour(49.9f), pal::kCyan);
    EXPECT_EQ(w::smart_temperature_colour(50.0f), pal::kOrange);
    EXPECT_EQ(w::smart_temperature_colour(59.9f), pal::kOrange);
    EXPECT_EQ(w::smart_temperature_colour(60.0f), pal::kRed);

    // Each named bit adds its text in bit order. Zero alone is green, and 0x05 is red. Bit 5 has
    // no name, so 0x20 gives empty parentheses, and 0xFF lists only the five named bits.
    EXPECT_EQ(w::nvme_warning_text(0x00).text, "0x00 (正常・重大な警告なし)");
    EXPECT_EQ(w::nvme_warning_text(0x00).colour, pal::kGreen);
    EXPECT_EQ(w::nvme_warning_text(0x05).text, "0x05 (予備領域低下, NVMサブシステム劣化)");
    EXPECT_EQ(w::nvme_warning_text(0x05).colour, pal::kRed);
    EXPECT_EQ(w::nvme_warning_text(0x20).text, "0x20 ()");
    EXPECT_EQ(w::nvme_warning_text(0xFF).text,
              "0xFF (予備領域低下, 温度閾値超過, NVMサブシステム劣化, 読み取り専用モード, 揮発性バックアップ故障)");
}

TEST(SmartPieces, DriveRootsAndSuccessfulDiagnostics) {
    // Each letter becomes its root, such as C:\, and no letters give an empty list.
    EXPECT_EQ(w::format_drive_roots({'C', 'D'}), (std::vector<std::string>{"C:\\", "D:\\"}));
    EXPECT_TRUE(w::format_drive_roots({}).empty());

    // Only the exact text "SUCCESS" counts, so a trailing space or lower case is rejected. The
    // pointers keep the list's order.
    const std::vector<ProviderDiagnostic> list = {diagnostic("A", "SUCCESS"), diagnostic("B", "success"),
                                                  diagnostic("C", "SUCCESS "), diagnostic("D", "FAILED"),
                                                  diagnostic("E", "SUCCESS")};
    const auto ok = w::successful_diagnostics(list);
    ASSERT_EQ(ok.size(), 2u);
    EXPECT_EQ(ok[0]->provider_name, "A");
    EXPECT_EQ(ok[1]->provider_name, "E");
    EXPECT_TRUE(w::successful_diagnostics({}).empty());
    EXPECT_TRUE(w::successful_diagnostics({diagnostic("B", "success")}).empty());
}

TEST(SmartPieces, LookupByLetterThenByTheDisksLetters) {
    // The lookup first tries the letter as a key and then searches each record's drive_letters.
    // That search ignores case: 'G' matches a stored 'g', and 'H' is found under the key 'Z'. No
    // match gives null.
    vorix::app::SmartRecordsByLetter map;
    map['C'] = std::make_shared<const DiskHealthData>(healthy_nvme());
    DiskHealthData other = usb_bridge();
    other.drive_letters = {'g', 'H'};
    map['Z'] = std::make_shared<const DiskHealthData>(other);
    EXPECT_EQ(w::find_smart_record(map, 'C')->model, "Samsung SSD 980 PRO 1TB");
    EXPECT_EQ(w::find_smart_record(map, 'H')->model, "WD Elements 25A2");
    EXPECT_EQ(w::find_smart_record(map, 'G')->model, "WD Elements 25A2");
    EXPECT_EQ(w::find_smart_record(map, 'Q'), nullptr);
}

// ---- the window's content

struct SmartBody : vorix::testing::TextFrame {
    // 1400 pixels of height leave room for every section. The trace test relies on labels beyond
    // this height being clipped.
    SmartBody() : TextFrame(560, 1400) {}
    bool busy = false;
    int requests = 0;
    // The probe control's busy query reads the test's flag, and its request callback only counts,
    // so no real probe runs.
    w::ProbeControl probe{[this] { return busy; }, [this] { ++requests; }};

    void draw(DriveLetter letter, const DiskHealthData* disk) {
        ui.frame([&] { w::smart_window_body(letter, disk, probe); });
    }
    void click_and_draw(ImVec2 at, DriveLetter letter, const DiskHealthData* disk) {
        // The click is queued and then processed in a frame that redraws the same body. The
        // records afterwards describe that frame.
        ui.click(at);
        ui.run_input([&] { w::smart_window_body(letter, disk, probe); });
    }
    bool shows(std::string_view t) const { return rec().find_text(t) != nullptr; }
};

TEST_F(SmartBody, HealthyNvmeShowsEverySection) {
    const DiskHealthData d = healthy_nvme();
    draw('C', &d);
    expect_style("C: Samsung SSD 980 PRO 1TB", 13.5f, false, true, pal::kWhiteBlue);
    expect_style("最終更新: 12:34:56", 9.5f, true, false, pal::kGreyBlue);
    expect_style("● 正常 (HEALTHY)", 10.5f, true, false, tk::Color::rgb(0, 255, 157));
    EXPECT_TRUE(right_aligned("● 正常 (HEALTHY)") || text("● 正常 (HEALTHY)").rect.max.x > 500.0f);

    expect_style("HEALTH & TEMPERATURE METRICS", 10.5f, true, true, pal::kCyan);
    expect_style("42.0 °C", 13.5f, true, true, pal::kCyan);
    expect_style("(Raw: 315)", 10.0f, true, false, pal::kGreyBlue);
    // The raw value starts exactly where the temperature text ends.
    EXPECT_FLOAT_EQ(text("(Raw: 315)").rect.min.x, text("42.0 °C").rect.max.x);  // side by side, touching
    expect_style("[S1: 42°C]", 10.0f, true, false, pal::kCyan);
    expect_style("[S2: 50°C]", 10.0f, true, false, pal::kCyan);  // 49.9 prints 50 but is still cyan
    expect_style("[S3: 50°C]", 10.0f, true, false, pal::kOrange);
    expect_style("100%", 12.5f, true, true, pal::kGreen);
    expect_style("(使用率: 0%)", 10.0f, true, false, pal::kGreyBlue);
    expect_style("0x00 (正常・重大な警告なし)", 11.0f, true, false, pal::kGreen);

    expect_style("物理ドライブ:", 10.5f, false, false, pal::kGreyBlue);
    expect_style("\\\\.\\PhysicalDrive0", 10.5f, true, false, pal::kWhiteBlue);
    // Label and value share a row top, and every value starts in one column.
    EXPECT_FLOAT_EQ(text("\\\\.\\PhysicalDrive0").rect.min.y, text("物理ドライブ:").rect.min.y);
    EXPECT_FLOAT_EQ(text("S5GXNF0R123456").rect.min.x, text("5B2QGXA7").rect.min.x);  // one value column
    expect_style("NVMe", 10.5f, true, false, pal::kCyan);
    EXPECT_TRUE(shows("内部プロトコル:"));
    EXPECT_TRUE(shows("C:\\, D:\\"));
    EXPECT_FALSE(shows("USB BRIDGE & CONTROLLER INFO"));

    expect_style("NVMe Multi", 10.5f, true, true, pal::kGreen);
    expect_style("• NVMe Multi", 10.0f, true, false, pal::kCyan);
    expect_style("[Attr ID: 194]", 9.5f, true, false, pal::kWhiteBlue);
    expect_style("[Raw: 315]", 9.5f, true, false, pal::kOrange);
    expect_style("[SCSI: 0xA1]", 9.5f, true, false, pal::kGreyBlue);
    expect_style("  health log 512 bytes", 9.0f, true, false, pal::kGreyBlue);
    EXPECT_FALSE(shows("• Windows Storage"));
    EXPECT_FALSE(shows("• ATA SMART"));  // "success" in lower case does not count

    // The trace header starts closed; a click opens it.
    const char* header = "▶ 診断実行トレースログ (DIAGNOSTIC TRACE)";
    expect_style(header, 10.0f, true, false, pal::kGreyBlue);
    EXPECT_FALSE(shows("=== PhysicalDrive0 ==="));
    // The trace section's open state is kept by the UI between frames, so the click opens it and
    // later draws show the lines.
    click_and_draw(text(header).rect.center(), 'C', &d);
    expect_style("=== PhysicalDrive0 ===", 9.0f, true, false, tk::Color::rgb(120, 220, 160));
    EXPECT_TRUE(shows("[NVMe Multi] SUCCESS 42.0C"));
}

TEST_F(SmartBody, LifeRowBands) {
    // Remaining life is 100 minus wear, floored at 0. Its colour band is green at 100, orange at
    // 30 and red at 10 or less. The gauge fill fraction is the remaining percentage over 100.
    struct Case {
        std::uint8_t wear;
        const char* remaining;
        tk::Color colour;
        float fraction;
    } cases[] = {{0, "100%", pal::kGreen, 1.0f}, {70, "30%", pal::kOrange, 0.3f}, {90, "10%", pal::kRed, 0.1f},
                 {130, "0%", pal::kRed, 0.0f}};
    for (const Case& c : cases) {
        DiskHealthData d = caution_sata();
        d.wear_percentage = c.wear;
        draw('E', &d);
        expect_style(c.remaining, 12.5f, true, true, c.colour);
        EXPECT_TRUE(shows(fmt::format("(使用率: {}%)", c.wear))) << int(c.wear);
        // The gauge under it: track, then the filled part in the same colour.
        const tk::DrawRecord& life = text(c.remaining);
        const tk::DrawRecord* track = nullptr;
        float filled = 0.0f;
        // The gauge is found as 6 pixel tall filled rectangles below the life text. The first is
        // the track, and a later one in the band colour is the fill. At 0% no fill is found and
        // filled stays 0.
        for (const auto* r : rec().of(tk::RecordKind::RectFilled)) {
            if (r->rect.height() != 6.0f || r->rect.min.y < life.rect.max.y) continue;
            if (track == nullptr) track = r;
            else if (r->colour == c.colour) filled = r->rect.width();
        }
        ASSERT_NE(track, nullptr);
        EXPECT_NEAR(filled, track->rect.width() * c.fraction, 0.01f) << int(c.wear);
    }
}

TEST_F(SmartBody, CautionCriticalAndUnavailableReports) {
    const DiskHealthData caution = caution_sata();
    draw('E', &caution);
    expect_style("▲ 注意 (CAUTION)", 10.5f, true, false, pal::kOrange);
    expect_style("55.5 °C", 13.5f, true, true, pal::kOrange);
    EXPECT_FALSE(shows("内部プロトコル:"));  // exactly "Unknown" is hidden
    EXPECT_FALSE(shows("DIAGNOSTIC PROVIDER & SMART ATTRIBUTES"));
    EXPECT_FALSE(shows("NVMe 警告状態:"));
    // The trace header is left out when the log is empty, as are the sections with nothing to
    // show.
    EXPECT_FALSE(shows("▶ 診断実行トレースログ (DIAGNOSTIC TRACE)"));  // empty log

    const DiskHealthData critical = critical_nvme();
    // The heading takes the letter passed in, and this report has no drive letters of its own.
    draw('Q', &critical);
    expect_style("✖ 異常 (CRITICAL)", 10.5f, true, false, pal::kRed);
    expect_style("60.0 °C", 13.5f, true, true, pal::kRed);
    expect_style("0x05 (予備領域低下, NVMサブシステム劣化)", 11.0f, true, true, pal::kRed);
    EXPECT_FALSE(shows("関連ボリューム:"));  // no letters

    // Unavailable with data: the grey badge, but every data section and the fallbacks.
    const DiskHealthData na = unavailable_disk();
    // A report marked Unavailable still draws its data sections. Missing model, temperature and
    // bus type get fallback texts, and no update line appears without a timestamp.
    draw('F', &na);
    expect_style("○ 取得中 / N/A", 10.5f, true, false, pal::kGreyBlue);
    EXPECT_TRUE(shows("F: Standard Storage Device"));
    expect_style("--.- °C (未取得)", 12.0f, true, false, pal::kGreyBlue);
    EXPECT_TRUE(shows("Unknown"));  // empty bus type
    EXPECT_TRUE(shows("unknown"));  // the protocol in lower case is shown
    EXPECT_TRUE(shows("HARDWARE & INTERFACE SPECS"));
    EXPECT_FALSE(shows("最終更新: "));
}

TEST_F(SmartBody, UsbBridgeGrid) {
    const DiskHealthData d = usb_bridge();
    draw('G', &d);
    EXPECT_TRUE(shows("USB BRIDGE & CONTROLLER INFO"));
    expect_style("ASMedia", 10.5f, true, true, pal::kCyan);
    expect_style("VID: 0x174C / PID: 0x----", 10.5f, true, false, pal::kWhiteBlue);

    // "USB" alone still shows the box with an empty grid; neither id leaves the id row out.
    DiskHealthData bare = usb_bridge();
    // The lower-case "usb" still opens the bridge box, so the bus match ignores case. With no
    // vendor and no vid, both grid rows are left out.
    bare.bus_type = "usb";
    bare.bridge_vendor.clear();
    bare.vid.reset();
    draw('G', &bare);
    EXPECT_TRUE(shows("USB BRIDGE & CONTROLLER INFO"));
    EXPECT_FALSE(shows("USB VID / PID:"));
    EXPECT_FALSE(shows("ブリッジ製造元:"));

    bare.bus_type = "SCSI";
    // With a SCSI bus a pid alone does not open the box.
    bare.pid = 0x0001;  // a pid alone does not open the box
    draw('G', &bare);
    EXPECT_FALSE(shows("USB BRIDGE & CONTROLLER INFO"));
}

TEST_F(SmartBody, ReportTextsArePlainBoundedText) {
    // Report strings are drawn as plain text, so format signs and "##" appear literally. Long
    // values are cut to kMaxReportText bytes, and the trace is held to kMaxTraceLines lines.
    DiskHealthData d = healthy_nvme();
    d.model = "%s%n%d {} ##id";
    d.serial_number = std::string(300, 'A') + "é";
    d.diagnostic_log.assign(w::kMaxTraceLines + 50, "line %s");
    // The cut falls inside the two-byte é, and the test only requires the 255 x's before it to be
    // shown.
    d.diagnostic_log[0] = std::string(255, 'x') + "é" + "tail";  // the cut falls inside é
    draw('C', &d);
    EXPECT_TRUE(shows("C: %s%n%d {} ##id"));
    EXPECT_TRUE(shows(std::string(w::kMaxReportText, 'A')));
    click_and_draw(text("▶ 診断実行トレースログ (DIAGNOSTIC TRACE)").rect.center(), 'C', &d);
    EXPECT_TRUE(shows(std::string(255, 'x')));
    std::size_t lines = 0;
    // Counts the label records that are exactly the repeated line. The long first line is a
    // different text and is not counted.
    for (const auto* r : rec().of(tk::RecordKind::Label)) lines += r->text == "line %s";
    // Labels below the frame's visible height are clipped and not recorded: at most the bound.
    EXPECT_GT(lines, 0u);
    // The first line takes one place within the bound, so at most kMaxTraceLines - 1 repeated
    // lines can be drawn.
    EXPECT_LE(lines, w::kMaxTraceLines - 1);
}

TEST_F(SmartBody, WithoutDataTheNoticeOffersARefresh) {
    // With no report the body shows the grey badge, a placeholder heading, an orange notice and a
    // refresh button, and no metrics.
    draw('K', nullptr);
    expect_style("○ 取得中 / N/A", 10.5f, true, false, pal::kGreyBlue);
    expect_style("K: Unknown Storage Device", 13.5f, false, true, pal::kWhiteBlue);
    expect_style("ドライブ K: のSMART情報は現在取得待機中または未検出です", 12.0f, false, true, pal::kOrange);
    EXPECT_TRUE(shows("※バックグラウンド定期監視による更新をお待ちいただくか、\n設定画面から「今すぐSMART情報を更新」を実行してください。"));
    expect_style("今すぐSMART情報を更新", 11.0f, false, false, pal::kWhiteBlue);
    EXPECT_FALSE(shows("HEALTH & TEMPERATURE METRICS"));

    // Clicking the button calls the request callback exactly once.
    click_and_draw(text("今すぐSMART情報を更新").rect.center(), 'K', nullptr);
    EXPECT_EQ(requests, 1);

    // While a probe runs: the busy line and no button; the button returns once it ends.
    busy = true;
    draw('K', nullptr);
    expect_style("⚡ バックグラウンドでSMART情報を取得しています...", 11.0f, true, false, pal::kCyan);
    EXPECT_FALSE(shows("今すぐSMART情報を更新"));
    busy = false;
    draw('K', nullptr);
    EXPECT_TRUE(shows("今すぐSMART情報を更新"));
}

// ---- the window

struct SmartWindow : ::testing::Test {
    // A fixed 1280 x 800 viewport, so the window's place and size can be checked as exact numbers.
    vorix::testing::HeadlessUi ui{ImVec2(1280, 800)};
    vorix::app::AppState state = vorix::testing::blank_app_state();

    void frame() {
        // raw_frame draws show_smart_window straight into the ImGui context, so the real window is
        // created.
        ui.raw_frame([&] { w::show_smart_window(state); });
    }
    ImGuiWindow* window() const {
        // ImGui uses the text after "###" as the window id, so the title can change per drive
        // while the same window is found. Only an active window counts.
        for (ImGuiWindow* win : ui.context()->Windows)
            if (std::string_view(win->Name).ends_with("###smart_detail_window") && win->Active) return win;
        return nullptr;
    }
};

TEST_F(SmartWindow, TitleUsesTheUpperCaseLetterAndOneWindowServesEveryDrive) {
    state.smart_by_letter['D'] = std::make_shared<const DiskHealthData>(healthy_nvme());
    // The letter is set in lower case, and the title shows it upper case.
    state.smart_window_drive = 'd';
    frame();
    ImGuiWindow* d = window();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string_view(d->Name), "◆ SMART DIAGNOSTIC - DRIVE [D:] ◆###smart_detail_window");
    // The window opens at (40, 60) with size 500 x 420.
    EXPECT_FLOAT_EQ(d->Pos.x, 40.0f);
    EXPECT_FLOAT_EQ(d->Pos.y, 60.0f);
    EXPECT_FLOAT_EQ(d->Size.x, 500.0f);
    EXPECT_FLOAT_EQ(d->Size.y, 420.0f);
    EXPECT_NE(ui.recorder().find_text("D: Samsung SSD 980 PRO 1TB"), nullptr);

    // Another drive: the same window (and so its place and size), the other drive's data.
    state.smart_by_letter['C'] = std::make_shared<const DiskHealthData>(caution_sata());
    state.smart_window_drive = 'C';
    frame();
    // Changing drive reuses the same ImGuiWindow, so its position and size carry over while the
    // body shows the new report.
    EXPECT_EQ(window(), d);
    EXPECT_NE(ui.recorder().find_text("C: CT1000MX500SSD1"), nullptr);
}

TEST_F(SmartWindow, CloseButtonClearsTheLetter) {
    state.smart_window_drive = 'C';
    frame();
    ImGuiWindow* win = window();
    ASSERT_NE(win, nullptr);
    const ImRect bar = win->TitleBarRect();
    const ImGuiStyle& style = ImGui::GetStyle();
    // The title font height is the bar height less the vertical frame padding above and below. The
    // close button is assumed centred half a font height left of the bar's right padding.
    const float font = bar.GetHeight() - 2 * style.FramePadding.y;
    ui.click(ImVec2(bar.Max.x - style.FramePadding.x - font * 0.5f, bar.GetCenter().y));
    // The frames after the click call the window only while a letter is set, so they draw nothing
    // once the close has cleared it.
    ui.run_input([&] {
        if (state.smart_window_drive) w::show_smart_window(state);
    });
    EXPECT_FALSE(state.smart_window_drive.has_value());
}

}  // namespace
