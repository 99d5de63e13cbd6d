// The process table: sort selector and the ranked list it selects as a painted grid of 15 rows,
// with a context menu per row that marks the process for termination.
#pragma once

#include "state/state.h"
#include "sensors/processes/types.h"

#include <cstddef>
#include <string>

namespace vorix::ui::widgets {

// Grid geometry shared by drawing and tests.
inline constexpr float kProcessGridHeight = 354.0f;
inline constexpr float kProcessHeaderHeight = 24.0f;
inline constexpr float kProcessRowHeight = 22.0f;
inline constexpr int kProcessRowSlots = 15;
// The grid's least width: five fixed columns (375) and the least name column (200). Narrower
// areas let the grid run past their right edge.
inline constexpr float kProcessGridMinWidth = 575.0f;

// Width of the name column for an available width: what the five fixed columns leave, at
// least 200.
float process_name_column_width(float available_width);
// Characters of a name shown whole in a name column of that width (10 to 60).
std::size_t process_name_limit(float name_column_width);
// The name as the grid shows it: whole, or its first limit - 3 characters and "...".
std::string process_name_cell(const std::string& name, std::size_t limit);
// Memory cell: " 512 MB" below 1024 MiB, " 1.50 GB" from there on.
std::string process_memory_cell(std::uint64_t bytes);

// The selector row: "SORT BY:" and the CPU, iGPU and dGPU buttons.
void process_sort_header(app::ProcessSort& process_sort);

void draw_process_table(const sensors::processes::ProcessRankings& rankings,
                        app::ProcessSort& process_sort, app::KillTarget& kill_target);

}  // namespace vorix::ui::widgets
