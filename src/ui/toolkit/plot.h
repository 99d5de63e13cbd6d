// The plotting widget: line plots of a fixed size on the current draw list, with axes, grid,
// tick labels and a hover readout; no zoom, drag or scroll. Bounds, ticks and the mapping to
// the screen are plain functions.
#pragma once

#include "ui/toolkit/colour.h"
#include "ui/toolkit/fn_ref.h"
#include "ui/toolkit/recorder.h"

#include <imgui.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vorix::ui::toolkit {

struct PlotPoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlotPoint&) const = default;
};

struct PlotBounds {
    double min_x = -1.0, max_x = 1.0;
    double min_y = -1.0, max_y = 1.0;
    bool operator==(const PlotBounds&) const = default;
};

struct PlotLine {
    std::vector<PlotPoint> points;
    std::string name;
    Stroke stroke;
};

struct PlotSettings {
    std::string_view id;
    float width = 0.0f;
    float height = 0.0f;
    std::vector<double> include_y;  // the y range always holds these values
    double margin_x = 0.0;          // fraction of the data range added on each side
    double margin_y = 0.0;
    bool show_axes = true;
    bool show_grid = true;
};

// Bounds that hold every finite point and every include_y value, widened by the margin
// fractions. An axis without extent (no data, or one value) gets a range of width 2 centred
// on its value (on 0 without data).
PlotBounds auto_bounds(std::span<const PlotPoint> points, std::span<const double> include_y,
                       double margin_x, double margin_y);

// Step between grid lines: 1, 2 or 5 times a power of ten, the smallest that puts lines at
// least min_spacing_px apart on an axis `length_px` long spanning `range`.
double tick_step(double range, float length_px, float min_spacing_px);
// Every multiple of `step` within [min, max], ascending.
std::vector<double> ticks_in(double min, double max, double step);
// Tick text with as many decimals as the step needs ("-60", "0.5").
std::string tick_label(double value, double step);

// Screen position of a plot point in `area` (y grows downwards on the screen).
ImVec2 to_screen(const PlotPoint& p, const PlotBounds& b, const Rect& area);

// What a plot's build routine adds items to.
class PlotUi {
public:
    void line(PlotLine l) { lines_.push_back(std::move(l)); }
    const std::vector<PlotLine>& lines() const { return lines_; }

private:
    std::vector<PlotLine> lines_;
};

// Reserves settings.width x settings.height at the cursor and draws the plot built by
// `build`. Returns the plot's whole rectangle.
Rect plot(const PlotSettings& settings, FnRef<void(PlotUi&)> build);

}  // namespace vorix::ui::toolkit
