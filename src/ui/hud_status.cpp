// A plain status view of the newest readings, drawn until the panel layouts take this place.
#include "ui/hud.h"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>
#include <ctime>

#include "app/state.h"
#include "util/format.h"

namespace vorix::ui {
namespace {

const ImVec4 kCyan{0.0f, 243.0f / 255.0f, 1.0f, 1.0f};
const ImVec4 kLabel{120.0f / 255.0f, 160.0f / 255.0f, 190.0f / 255.0f, 1.0f};
const ImVec4 kValue{230.0f / 255.0f, 248.0f / 255.0f, 1.0f, 1.0f};

void row(const char* label, const std::string& value) {
    ImGui::TextColored(kLabel, "%s", label);
    ImGui::SameLine(160.0f);
    ImGui::TextColored(kValue, "%s", value.c_str());
}

std::string local_time_text() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    static constexpr const char* kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
    return fmt::format("{:04}-{:02}-{:02} ({}) {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       kWeekdays[tm.tm_wday % 7], tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace

void draw_hud(app::AppState& state, float opacity) {
    ImGui::PushStyleVar(ImGuiStyleVar_Alpha, std::clamp(opacity + 0.3f, 0.4f, 1.0f));
    ImGui::TextColored(kCyan, "VORIX SYSTEM MONITOR");
    ImGui::Separator();
    row("Time", local_time_text());
    row("CPU", fmt::format("{}  {:.1f}%  {} MHz  {}°C", state.cpu.brand, state.cpu.usage, state.cpu.frequency_mhz,
                           state.cpu.temperature.text()));
    row("Memory", fmt::format("{:.1f} / {:.1f} GB ({:.1f}%)", state.memory.used_gb, state.memory.total_gb,
                              state.memory.usage_percent));
    const auto& nvidia = state.gpu.nvidia;
    row("GPU", fmt::format("{:.1f}%  {}", state.gpu.usage,
                           nvidia.available ? nvidia.name : (state.gpu.intel.found ? state.gpu.intel.name : "--")));
    row("Network", fmt::format("{}  down {}  up {}", state.network.interface, state.network.download_text,
                               state.network.upload_text));
    row("Ping", state.network.ping.millis ? fmt::format("{} ms", *state.network.ping.millis)
                                          : (state.network.ping.error.empty() ? "..." : state.network.ping.error));
    row("Uptime", state.uptime.text.empty() ? "..." : state.uptime.text);
    for (const auto& drive : state.drives)
        row("Drive", fmt::format("{}  {:.1f} / {:.1f} GB", drive.name, drive.total_gb - drive.available_gb,
                                 drive.total_gb));
    ImGui::Separator();
    ImGui::TextColored(kLabel, "TOP PROCESSES");
    const auto& list = state.rankings.by_cpu;
    for (std::size_t i = 0; i < std::min<std::size_t>(list.size(), 8); ++i)
        row(fmt::format("{:>6}", list[i].pid).c_str(), fmt::format("{:5.1f}%  {}", list[i].cpu_usage, list[i].name));
    ImGui::PopStyleVar();
}

}  // namespace vorix::ui
