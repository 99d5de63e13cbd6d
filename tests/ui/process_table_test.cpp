#include "support/headless_ui.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/recorder.h"
#include "ui/widgets/processes.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>

namespace tk = vorix::ui::toolkit;
namespace w = vorix::ui::widgets;
namespace pal = vorix::ui::hud::palette;
using vorix::app::KillTarget;
using vorix::app::ProcessSort;
using vorix::sensors::processes::GpuUsageKind;
using vorix::sensors::processes::ProcessEntry;
using vorix::sensors::processes::ProcessRankings;
using vorix::testing::HeadlessUi;

namespace {

ProcessEntry entry(std::uint32_t pid, std::string name) {
    ProcessEntry e;
    e.pid = pid;
    e.name = std::move(name);
    e.create_time = 1000ull * pid;
    return e;
}

// Rows of the grid: the header band is 24 high, each row 22; the selector row sits above.
struct Table {
    HeadlessUi ui;
    ProcessRankings rankings;
    ProcessSort sort = ProcessSort::Cpu;
    KillTarget target;

    explicit Table(float width = 800.0f) : ui(ImVec2(width, 600.0f)) {}
    void frame() { ui.frame([&] { w::draw_process_table(rankings, sort, target); }); }
    void run_input() { ui.run_input([&] { w::draw_process_table(rankings, sort, target); }); }
    const tk::DrawRecorder& rec() const { return ui.recorder(); }
    // The grid's top edge, from the header band.
    float grid_top() const {
        for (const tk::DrawRecord* r : rec().of(tk::RecordKind::RectFilled))
            if (r->rect.height() == w::kProcessHeaderHeight) return r->rect.min.y;
        ADD_FAILURE() << "no header band";
        return 0.0f;
    }
    ImVec2 row_centre(int slot) const {
        return ImVec2(100.0f, grid_top() + w::kProcessHeaderHeight + w::kProcessRowHeight * (slot + 0.5f));
    }
    bool drew(const std::string& text) const { return rec().find_text(text) != nullptr; }
};

TEST(ProcessTableWidget, EmptyListsDrawTheRuledGridAndNothingReacts) {
    Table t;
    t.frame();
    for (const char* header : {"SORT BY:", "[ CPU TOP ]", "  iGPU Top  ", "  dGPU Top  ", "PID",
                               "PROCESS NAME", "CPU %", "GPU TYPE", "GPU %", "MEMORY"})
        EXPECT_TRUE(t.drew(header)) << header;
    int row_lines = 0, stripes = 0;
    for (const tk::DrawRecord* r : t.rec().of(tk::RecordKind::Line))
        if (r->stroke_width == 0.4f) ++row_lines;
    for (const tk::DrawRecord* r : t.rec().of(tk::RecordKind::RectFilled))
        if (r->colour == tk::Color::unmultiplied(0, 136, 255, 7)) ++stripes;
    EXPECT_EQ(row_lines, 15);
    EXPECT_EQ(stripes, 7);  // the 2nd, 4th, ... 14th slot

    t.ui.click(t.row_centre(0), 1);
    t.run_input();
    EXPECT_FALSE(t.drew("こいつを抹消"));
}

TEST(ProcessTableWidget, ColumnsFollowTheAvailableWidth) {
    struct Case {
        float width, name_column;
        std::size_t name_limit;
    } cases[] = {
        {500.0f, 200.0f, 26},  // the grid runs 75 past the panel
        {600.0f, 225.0f, 30},
        {806.0f, 431.0f, 59},
        {807.0f, 432.0f, 60},
        {1400.0f, 1025.0f, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w::process_name_column_width(c.width), c.name_column) << c.width;
        EXPECT_EQ(w::process_name_limit(c.name_column), c.name_limit) << c.width;
    }
    Table t(500.0f);
    t.frame();
    const tk::DrawRecord* memory = t.rec().find_text("MEMORY");
    ASSERT_NE(memory, nullptr);
    EXPECT_FLOAT_EQ(memory->rect.max.x, 575.0f - 6.0f);
}

TEST(ProcessTableWidget, NamesAreCutInWholeCharacters) {
    const std::string thirty(30, 'a');
    EXPECT_EQ(w::process_name_cell(thirty, 30), thirty);
    EXPECT_EQ(w::process_name_cell(thirty + "b", 30), std::string(27, 'a') + "...");
    // Twelve three-byte characters against a limit of ten: seven of them and the dots.
    std::string kana;
    for (int i = 0; i < 12; ++i) kana += "ア";
    std::string seven;
    for (int i = 0; i < 7; ++i) seven += "ア";
    EXPECT_EQ(w::process_name_cell(kana, 10), seven + "...");
    EXPECT_EQ(w::process_name_cell(kana, 12), kana);
}

TEST(ProcessTableWidget, ACutNameShowsItsWholeNameWhenHovered) {
    Table t(600.0f);  // names up to 30 characters show whole
    t.rankings.by_cpu = {entry(1, std::string(30, 'a')), entry(2, std::string(31, 'b'))};
    auto tooltip_shown = [&] {
        const ImGuiWindow* tip = ImGui::FindWindowByName("##Tooltip_00");
        return tip != nullptr && tip->Active;
    };
    t.frame();
    t.ui.move_mouse(t.row_centre(0));
    t.frame();
    EXPECT_FALSE(tooltip_shown());
    EXPECT_TRUE(t.drew(std::string(30, 'a')));
    t.ui.move_mouse(t.row_centre(1));
    t.frame();
    EXPECT_TRUE(tooltip_shown());
    EXPECT_TRUE(t.drew(std::string(27, 'b') + "..."));
}

TEST(ProcessTableWidget, CellTextsAndColours) {
    Table t;
    ProcessEntry a = entry(7, "small.exe");
    a.cpu_usage = 12.34f;
    a.memory = static_cast<std::uint64_t>(1023.9 * 1048576.0);
    a.gpu_kind = GpuUsageKind::Integrated;
    a.gpu_usage = 0.05f;
    ProcessEntry b = entry(1234567, "big.exe");
    b.memory = 1024ull << 20;
    b.gpu_kind = GpuUsageKind::Both;
    b.gpu_usage = 37.25f;
    ProcessEntry c = entry(88, "idle.exe");
    c.gpu_usage = 0.05f;
    t.rankings.by_cpu = {a, b, c};
    t.frame();

    struct Case {
        const char* text;
        tk::Color colour;
    } cases[] = {
        {"    7", pal::kGreyBlue},   {"1234567", pal::kGreyBlue},   {"small.exe", pal::kWhiteBlue},
        {" 12.3 %", pal::kCyan},     {" 1024 MB", pal::kGreyBlue},  {" 1.00 GB", pal::kGreyBlue},
        {"iGPU", pal::kBlue},        {"i+dGPU", tk::Color::rgb(180, 70, 255)},
        {"-", pal::kDimBlue},        {"  0.0 %", pal::kGreyBlue},   {" 37.2 %", pal::kGreen},
        {"   -   ", pal::kDimBlue},
    };
    for (const Case& k : cases) {
        const tk::DrawRecord* r = t.rec().find_text(k.text);
        ASSERT_NE(r, nullptr) << k.text;
        EXPECT_EQ(r->colour, k.colour) << k.text;
        EXPECT_EQ(r->style, (tk::TextStyle{11.0f, true, false})) << k.text;
    }
}

TEST(ProcessTableWidget, NeverMoreThanFifteenRows) {
    Table t;
    for (std::uint32_t pid = 100; pid < 120; ++pid)
        t.rankings.by_cpu.push_back(entry(pid, std::string("p").append(std::to_string(pid))));
    t.frame();
    EXPECT_TRUE(t.drew("p114"));
    EXPECT_FALSE(t.drew("p115"));
}

TEST(ProcessTableWidget, SelectorSwitchesTheListInTheFrameOfTheClick) {
    Table t;
    t.rankings.by_cpu = {entry(1, "cpu.exe")};
    t.rankings.by_igpu = {entry(2, "intel.exe")};
    t.rankings.by_dgpu = {entry(3, "nvidia.exe")};
    t.frame();
    const tk::DrawRecord* button = t.rec().find_text("  iGPU Top  ");
    ASSERT_NE(button, nullptr);
    t.ui.move_mouse(button->rect.center());
    t.frame();
    t.ui.mouse_down();
    t.frame();
    t.ui.mouse_up();
    t.frame();  // the click completes in this frame
    EXPECT_EQ(t.sort, ProcessSort::IGpu);
    EXPECT_TRUE(t.drew("intel.exe"));
    EXPECT_FALSE(t.drew("cpu.exe"));
    t.frame();
    EXPECT_TRUE(t.drew("[ iGPU TOP ]"));
    EXPECT_TRUE(t.drew("  CPU Top  "));
}

TEST(ProcessTableWidget, RowMenuRecordsTheRowsProcess) {
    Table t;
    t.rankings.by_cpu = {entry(10, "first.exe"), entry(20, "second.exe")};
    t.target.pid = 99;
    t.target.name = "earlier.exe";
    t.frame();
    t.ui.click(t.row_centre(1), 1);
    t.run_input();
    const tk::DrawRecord* item = t.rec().find_text("こいつを抹消");
    ASSERT_NE(item, nullptr);
    EXPECT_GE(item->rect.width(), 130.0f - 2 * 8.0f);  // less the menu's default padding
    EXPECT_EQ(t.target.name, "earlier.exe");  // only the entry records it

    // The menu stays with its process when the ranks change under it.
    t.rankings.by_cpu = {entry(20, "second.exe"), entry(10, "first.exe")};
    t.ui.click(item->rect.center());
    t.run_input();
    EXPECT_EQ(t.target.pid, 20u);
    EXPECT_EQ(t.target.name, "second.exe");
    EXPECT_EQ(t.target.create_time, 20000u);  // tells this process from a later one of its pid
    EXPECT_FALSE(t.drew("こいつを抹消"));  // the menu closed
}

}  // namespace
