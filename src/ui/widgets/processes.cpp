/*
 * Draws the process table: a sort selector row, then a fixed grid with a header and 15 row slots,
 * painted from the ranked list that the sort selects. Column edges are computed once per frame
 * into an array of x positions, which draw_row uses to place each cell. The name column takes
 * whatever width the five fixed columns leave, and from that width come the number of characters a
 * name may show and where it is cut. Right-clicking a row opens a context menu whose item writes
 * the process into the shared KillTarget.
 */
#include "ui/widgets/processes.h"

#include "ui/hud/palette.h"
#include "ui/toolkit/cached_format.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"
#include "ui/widgets/process_kill_modal.h"
#include "util/utf16.h"

#include <fmt/format.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace vorix::ui::widgets {

namespace tk = toolkit;
namespace palette = hud::palette;
using app::ProcessSort;
using sensors::processes::GpuUsageKind;
using sensors::processes::ProcessEntry;

namespace {

constexpr float kPidWidth = 60.0f, kCpuWidth = 75.0f, kGpuTypeWidth = 80.0f, kGpuWidth = 75.0f,
                kMemoryWidth = 85.0f;
// 60 + 75 + 80 + 75 + 85 = 375; the static_assert ties this sum and a 200-wide name column to
// kProcessGridMinWidth.
constexpr float kFixedColumns = kPidWidth + kCpuWidth + kGpuTypeWidth + kGpuWidth + kMemoryWidth;
static_assert(kFixedColumns + 200.0f == kProcessGridMinWidth);
constexpr float kCellInset = 6.0f;
// Assumed advance of one character of the cell font, used only to turn a column width into a
// character count.
constexpr float kMonoCharWidth = 7.0f;

const tk::TextStyle kCellStyle{11.0f, true, false};

struct SortButton {
    ProcessSort value;
    const char* selected_text;
    const char* plain_text;
    tk::Color colour;
    const char* id;
};
constexpr std::array<SortButton, 3> kSortButtons{{
    {ProcessSort::Cpu, "[ CPU TOP ]", "  CPU Top  ", palette::kCyan, "##sort_cpu"},
    {ProcessSort::IGpu, "[ iGPU TOP ]", "  iGPU Top  ", palette::kBlue, "##sort_igpu"},
    {ProcessSort::DGpu, "[ dGPU TOP ]", "  dGPU Top  ", palette::kGreen, "##sort_dgpu"},
}};

struct KindCell {
    const char* text;
    tk::Color colour;
};
// Unknown enum values fall through to the same dash as None.
KindCell kind_cell(GpuUsageKind kind) {
    switch (kind) {
        case GpuUsageKind::Integrated: return {"iGPU", palette::kBlue};
        case GpuUsageKind::Discrete: return {"dGPU", palette::kGreen};
        case GpuUsageKind::Both: return {"i+dGPU", tk::Color::rgb(180, 70, 255)};
        case GpuUsageKind::None: break;
    }
    return {"-", palette::kDimBlue};
}

// Any sort other than DGpu or IGpu shows the CPU ranking.
const std::vector<ProcessEntry>& selected_list(const sensors::processes::ProcessRankings& rankings,
                                               ProcessSort sort) {
    switch (sort) {
        case ProcessSort::DGpu: return rankings.by_dgpu;
        case ProcessSort::IGpu: return rankings.by_igpu;
        case ProcessSort::Cpu: break;
    }
    return rankings.by_cpu;
}

// The style is copied whole after construction so every cell gets kCellStyle's flags, not just its
// size.
tk::RichText cell(std::string text, tk::Color colour) {
    tk::RichText t(std::move(text), kCellStyle.size, colour);
    t.style = kCellStyle;
    return t;
}

tk::Color grid_blue(std::uint8_t alpha) { return tk::Color::unmultiplied(0, 136, 255, alpha); }

// One data row: its interaction area, context menu and cells.
void draw_row(const ProcessEntry& e, const tk::Rect& row, const std::array<float, 6>& b,
              std::size_t name_limit, app::KillTarget& kill_target) {
    // The id follows the pid, so an open menu stays with its process when the ranks move.
    const std::string id = tk::cached_format("proc_row_{}", e.pid);
    // BeginPopupContextItem with a null id below attaches to this last item, the row's interaction
    // area.
    const tk::Response response = tk::interact(row, tk::Sense::Click, id);
    if (response.hovered) tk::paint_rect_filled(row, 0.0f, grid_blue(24));
    if (ImGui::BeginPopupContextItem(nullptr, ImGuiPopupFlags_MouseButtonRight)) {
        kill_menu_item(kill_target, e);
        ImGui::EndPopup();
    }

    // Cells are centred vertically: for a row at top 100, y is 111.
    const float y = row.min.y + kProcessRowHeight * 0.5f;
    const float right = row.max.x;
    tk::paint_text(ImVec2(b[0] - kCellInset, y), tk::kRightCenter,
                   cell(tk::cached_format("{:>5}", e.pid), palette::kGreyBlue));
    const std::string name = process_name_cell(e.name, name_limit);
    tk::paint_text(ImVec2(b[0] + kCellInset, y), tk::kLeftCenter, cell(name, palette::kWhiteBlue));
    // A differing byte count means the name was cut, and only then does hovering show the full
    // name and pid.
    if (name.size() != e.name.size() && response.hovered) {
        // System names go out as plain text, never as a format string.
        const std::string whole = fmt::format("{} (PID: {})", e.name, e.pid);
        ImGui::BeginTooltip();
        tk::take_glyphs_for(whole);
        ImGui::TextUnformatted(whole.data(), whole.data() + whole.size());
        ImGui::EndTooltip();
    }
    tk::paint_text(ImVec2(b[2] - kCellInset, y), tk::kRightCenter,
                   cell(tk::cached_format("{:>5.1f} %", e.cpu_usage), palette::kCyan));
    const KindCell kind = kind_cell(e.gpu_kind);
    tk::paint_text(ImVec2((b[2] + b[3]) * 0.5f, y), tk::kCenter, cell(kind.text, kind.colour));
    // Usage above 0.05 shows as a number; a process with a GPU kind but no measurable usage shows
    // 0.0 in grey; a process with no GPU kind shows a dash.
    tk::RichText gpu = e.gpu_usage > 0.05f ? cell(tk::cached_format("{:>5.1f} %", e.gpu_usage), palette::kGreen)
                       : e.gpu_kind != GpuUsageKind::None ? cell("  0.0 %", palette::kGreyBlue)
                                                          : cell("   -   ", palette::kDimBlue);
    tk::paint_text(ImVec2(b[4] - kCellInset, y), tk::kRightCenter, gpu);
    tk::paint_text(ImVec2(right - kCellInset, y), tk::kRightCenter,
                   cell(process_memory_cell(e.memory), palette::kGreyBlue));
}

}  // namespace

float process_name_column_width(float available_width) {
    // An available width of 1000 gives 625; any width under 575 gives the floor of 200, so the
    // grid runs past the area.
    return std::max(available_width - kFixedColumns, kProcessGridMinWidth - kFixedColumns);
}

std::size_t process_name_limit(float name_column_width) {
    // Twelve pixels are kept for the two insets. A 200-wide column gives floor(188 / 7) = 26
    // characters, and a 1000-wide column gives 87, clamped to 60.
    const float chars = std::floor((name_column_width - 12.0f) / kMonoCharWidth);
    return static_cast<std::size_t>(std::clamp(chars, 10.0f, 60.0f));
}

std::string process_name_cell(const std::string& name, std::size_t limit) {
    // Length is counted in UTF-8 characters, not bytes. The limit is at least 10 through
    // process_name_limit, so limit - 3 does not wrap for limits from that function.
    if (util::utf8_length(name) <= limit) return name;
    std::string cut(util::utf8_prefix(name, limit - 3));
    cut += "...";
    return cut;
}

std::string process_memory_cell(std::uint64_t bytes) {
    // 1u << 20 is one MiB. 536870912 bytes gives 512 MiB, shown as " 512 MB"; 1610612736 bytes
    // gives 1536 MiB, shown as " 1.50 GB".
    const float mib = static_cast<float>(bytes) / static_cast<float>(1u << 20);
    if (mib >= 1024.0f) return tk::cached_format("{:>5.2f} GB", mib / 1024.0f);
    return tk::cached_format("{:>5.0f} MB", mib);
}

void process_sort_header(ProcessSort& process_sort) {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImVec2 start = w->DC.CursorPos;
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const tk::RichText label = tk::RichText("SORT BY:", 10.5f, palette::kGreyBlue).strong();

    // Each button reads the value as it stands when drawn, so a click shows at once.
    auto options_for = [&](const SortButton& b) {
        const bool selected = process_sort == b.value;
        tk::ButtonOptions o;
        o.label = tk::RichText(selected ? b.selected_text : b.plain_text, 12.0f,
                               selected ? b.colour : palette::kGreyBlue)
                      .strong();
        o.frame = selected;
        o.id = b.id;
        return o;
    };
    // The row height is the tallest of the label and all three buttons, so each item can be
    // centred vertically in it.
    float height = tk::text_size(label).y;
    for (const SortButton& b : kSortButtons) height = std::max(height, tk::button_size(options_for(b)).y);

    float x = start.x;
    const ImVec2 label_size = tk::text_size(label);
    // Items are placed by moving the window cursor directly. Each one is offset by half the
    // difference between the row height and its own height.
    w->DC.CursorPos = ImVec2(x, start.y + (height - label_size.y) * 0.5f);
    tk::label(label);
    x += label_size.x + spacing;
    for (const SortButton& b : kSortButtons) {
        const tk::ButtonOptions o = options_for(b);
        const ImVec2 size = tk::button_size(o);
        w->DC.CursorPos = ImVec2(x, start.y + (height - size.y) * 0.5f);
        if (tk::button(o)) process_sort = b.value;
        x += size.x + spacing;
    }
    // The row as one item below which the grid starts.
    w->DC.CursorPos = start;
    // The cursor goes back to the start and one Dummy covers the whole row, so layout advances
    // once by the row height. The width leaves out the spacing added after the last button.
    ImGui::Dummy(ImVec2(x - spacing - start.x, height));
}

void draw_process_table(const sensors::processes::ProcessRankings& rankings,
                        ProcessSort& process_sort, app::KillTarget& kill_target) {
    {
        // Only the vertical spacing is zeroed, and only around the header; the 4-pixel gap below
        // is explicit.
        tk::ScopedItemSpacing no_gap(ImGui::GetStyle().ItemSpacing.x, 0.0f);
        process_sort_header(process_sort);
    }
    tk::space(4.0f);
    const std::vector<ProcessEntry>& list = selected_list(rankings, process_sort);

    const float width = tk::available_width();
    // The width given to the allocation is clamped at zero, while the columns use the unclamped
    // width, whose name column is never narrower than 200.
    const tk::Response area = tk::allocate(ImVec2(std::max(width, 0.0f), kProcessGridHeight), tk::Sense::Hover);
    const float x0 = area.rect.min.x, y0 = area.rect.min.y;
    const float name_width = process_name_column_width(width);
    std::array<float, 6> b{};  // b1..b5 and the right edge
    b[0] = x0 + kPidWidth;
    b[1] = b[0] + name_width;
    b[2] = b[1] + kCpuWidth;
    b[3] = b[2] + kGpuTypeWidth;
    b[4] = b[3] + kGpuWidth;
    b[5] = b[4] + kMemoryWidth;
    const float right = b[5];
    const float bottom = y0 + kProcessGridHeight;

    tk::paint_rect_filled(tk::Rect{{x0, y0}, {right, y0 + kProcessHeaderHeight}}, 0.0f, grid_blue(14));
    // Inner dividers are drawn at b[0] through b[4]; the outer edges get the thinner outline
    // below.
    for (int i = 0; i < 5; ++i)
        tk::paint_line(ImVec2(b[i], y0), ImVec2(b[i], bottom), tk::Stroke{0.7f, grid_blue(55)});
    const tk::Stroke outline{0.5f, grid_blue(30)};
    tk::paint_line(ImVec2(x0, y0), ImVec2(x0, bottom), outline);
    tk::paint_line(ImVec2(right, y0), ImVec2(right, bottom), outline);
    tk::paint_line(ImVec2(x0, y0), ImVec2(right, y0), outline);
    tk::paint_line(ImVec2(x0, y0 + kProcessHeaderHeight), ImVec2(right, y0 + kProcessHeaderHeight),
                   tk::Stroke{1.0f, grid_blue(85)});
    // Lines below each slot: the 15th lies at 24 + 22 * 15 = 354, the bottom of the grid.
    for (int i = 1; i <= kProcessRowSlots; ++i) {
        const float y = y0 + kProcessHeaderHeight + kProcessRowHeight * static_cast<float>(i);
        tk::paint_line(ImVec2(x0, y), ImVec2(right, y), tk::Stroke{0.4f, grid_blue(20)});
    }
    const float hy = y0 + kProcessHeaderHeight * 0.5f;
    tk::paint_text(ImVec2(b[0] - kCellInset, hy), tk::kRightCenter, cell("PID", palette::kGreyBlue));
    tk::paint_text(ImVec2(b[0] + kCellInset, hy), tk::kLeftCenter, cell("PROCESS NAME", palette::kGreyBlue));
    tk::paint_text(ImVec2(b[2] - kCellInset, hy), tk::kRightCenter, cell("CPU %", palette::kCyan));
    tk::paint_text(ImVec2((b[2] + b[3]) * 0.5f, hy), tk::kCenter, cell("GPU TYPE", palette::kGreyBlue));
    tk::paint_text(ImVec2(b[4] - kCellInset, hy), tk::kRightCenter, cell("GPU %", palette::kGreen));
    tk::paint_text(ImVec2(right - kCellInset, hy), tk::kRightCenter, cell("MEMORY", palette::kGreyBlue));

    const std::size_t name_limit = process_name_limit(name_width);
    for (int j = 0; j < kProcessRowSlots; ++j) {
        const float top = y0 + kProcessHeaderHeight + kProcessRowHeight * static_cast<float>(j);
        const tk::Rect row{{x0, top}, {right, top + kProcessRowHeight}};
        // Odd slots are shaded even when they are empty, so the stripes do not depend on how many
        // processes there are.
        if (j % 2 == 1) tk::paint_rect_filled(row, 0.0f, grid_blue(7));
        // Slots beyond the list stay empty, with no interaction area or menu.
        if (static_cast<std::size_t>(j) < list.size())
            draw_row(list[static_cast<std::size_t>(j)], row, b, name_limit, kill_target);
    }
}

}  // namespace vorix::ui::widgets
