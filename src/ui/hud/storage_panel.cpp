#include "ui/toolkit/cached_format.h"
#include "ui/hud/storage_panel.h"

#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace vorix::ui::hud {

namespace tk = toolkit;
using namespace palette;
using sensors::disk::DriveInfo;

namespace {

constexpr float kRowSpacing = 4.0f;
constexpr float kBadgeTextSize = 9.5f;
constexpr const char* kCheckBoxId = "monitored";
constexpr const char* kRowClickId = "disk_row_click";

const tk::Color kSelectedFill = tk::Color::unmultiplied(0, 180, 255, 30);
const tk::Color kHoverOutline = tk::Color::unmultiplied(0, 180, 255, 60);
const tk::Color kSeparator = tk::Color::unmultiplied(0, 136, 255, 25);

tk::Color usage_colour(float usage_percent) { return usage_percent > 90.0f ? kRed : kCyan; }

std::string_view root_text(std::string_view mount_point) {
    while (!mount_point.empty() && (mount_point.back() == '\\' || mount_point.back() == '/'))
        mount_point.remove_suffix(1);
    return mount_point;
}

struct Badge {
    std::string text;
    tk::Color text_colour;
    tk::Color border;
    tk::Color fill;
};

Badge temperature_badge(const sensors::SensorValue<float>& temperature) {
    if (!temperature.has_value())
        return {"--°C", kGreyBlue, tk::Color::unmultiplied(0, 136, 255, 50), tk::Color::unmultiplied(0, 136, 255, 15)};
    const float t = temperature.value();
    const tk::Color fill = tk::Color::unmultiplied(0, 136, 255, 30);
    std::string text = tk::cached_format("{:.0f}°C", t);
    if (t > 60.0f) return {std::move(text), kRed, tk::Color::unmultiplied(255, 50, 50, 160), fill};
    if (t > 50.0f) return {std::move(text), kOrange, tk::Color::unmultiplied(255, 170, 0, 140), fill};
    return {std::move(text), kCyan, tk::Color::unmultiplied(0, 136, 255, 100), fill};
}

void paint_temperature_badge(const Badge& badge, const tk::Rect& rect) {
    tk::paint_rect_filled(rect, 3.0f, badge.fill);
    tk::paint_rect_stroke(rect, 3.0f, tk::Stroke{0.6f, badge.border});
    tk::paint_text(ImVec2(rect.min.x + 5.0f, rect.min.y + 1.5f), tk::kLeftTop,
                   tk::RichText(badge.text, kBadgeTextSize, badge.text_colour).mono());
}

bool is_monitored(const std::vector<std::string>& monitored_disks, const std::string& mount_point) {
    return monitored_disks.empty() ||
           std::find(monitored_disks.begin(), monitored_disks.end(), mount_point) != monitored_disks.end();
}

void row_separator() {
    tk::space(2.5f);
    const tk::Response strip = tk::allocate(ImVec2(std::max(tk::available_width(), 0.0f), 1.0f), tk::Sense::Hover);
    tk::paint_line(strip.rect.min, ImVec2(strip.rect.max.x, strip.rect.min.y), tk::Stroke{0.5f, kSeparator});
    tk::space(2.5f);
}

}  // namespace

bool compare_disk_rows(const DriveInfo& a, const DriveInfo& b) {
    const auto la = sensors::disk::mount_point_letter(a.mount_point);
    const auto lb = sensors::disk::mount_point_letter(b.mount_point);
    if (la && lb) return *la < *lb;
    if (la || lb) return la.has_value();
    return a.mount_point < b.mount_point;
}

std::string disk_row_label(const DriveInfo& drive) {
    const std::string_view root = root_text(drive.mount_point);
    if (drive.name.empty() || drive.name == root) return std::string(root);
    std::string_view short_root = root;
    while (!short_root.empty() && short_root.back() == ':') short_root.remove_suffix(1);
    return tk::cached_format("{}: {}", short_root, drive.name);
}

std::string disk_size_text(float gib) {
    if (gib < 1000.0f) return tk::cached_format("{:.0f}GB", gib);
    return tk::cached_format("{:.1f}TB", gib / 1024.0f);
}

void disk_row(std::string row_label, bool& monitored, bool& changed, std::vector<std::string>& monitored_disks,
              const DriveInfo& drive, bool last_ticked) {
    const tk::Color usage = usage_colour(drive.usage_percent);
    {
        tk::ScopedItemSpacing spacing(kRowSpacing, ImGui::GetStyle().ItemSpacing.y);
        tk::HudRow row;
        tk::RichText label = tk::RichText(std::move(row_label), 11.5f, kWhiteBlue).strong();
        const ImVec2 box_size = tk::check_box_size(label);
        // Row items are drawn when the row ends, after this scope's locals are gone.
        row.left().custom(box_size, [&monitored, &changed, &monitored_disks, &drive, last_ticked,
                                     label = std::move(label)](const tk::Rect&) {
            if (!tk::check_box(label, monitored, kCheckBoxId)) return;
            changed = true;
            auto& list = monitored_disks;
            if (!monitored && last_ticked) {
                monitored = true;
            } else if (monitored) {
                if (std::find(list.begin(), list.end(), drive.mount_point) == list.end())
                    list.push_back(drive.mount_point);
            } else {
                list.erase(std::remove(list.begin(), list.end(), drive.mount_point), list.end());
            }
        });
        row.left().space(2.0f);
        Badge badge = temperature_badge(drive.temperature);
        const ImVec2 text = tk::text_size(badge.text, tk::TextStyle{kBadgeTextSize, true, false});
        row.left().custom(ImVec2(text.x + 10.0f, text.y + 3.0f), [badge = std::move(badge)](const tk::Rect& rect) {
            tk::allocate(ImVec2(rect.width(), rect.height()), tk::Sense::Hover);
            paint_temperature_badge(badge, rect);
        });
        row.right().label(tk::RichText(tk::cached_format("{:>3.0f}%", drive.usage_percent), 12.5f, usage).mono().strong());
    }
    tk::space(2.0f);
    paint_bar_gauge(std::clamp(drive.usage_percent / 100.0f, 0.0f, 1.0f), usage, 10.0f);
    tk::space(2.0f);
    tk::HudRow sizes;
    sizes.left().label(tk::RichText(
        tk::cached_format("Free {} / {}", disk_size_text(drive.available_gb), disk_size_text(drive.total_gb)), 10.0f, kCyan)
                           .mono());
    sizes.right().label(
        tk::RichText(tk::cached_format("R {:.0f}MB/s  W {:.0f}MB/s", drive.read_rate_mb_s, drive.write_rate_mb_s), 9.5f,
                     kGreyBlue)
            .mono());
}

void draw_disk_list(const std::vector<DriveInfo>& drives, std::vector<std::string>& monitored_disks,
                    bool smart_enabled, std::optional<sensors::disk::DriveLetter>& smart_window_drive) {
    if (drives.empty()) {
        tk::label(tk::RichText("No Disks Detected", 10.5f, kGreyBlue));
        return;
    }
    std::vector<const DriveInfo*> rows;
    rows.reserve(drives.size());
    for (const DriveInfo& d : drives) rows.push_back(&d);
    std::stable_sort(rows.begin(), rows.end(), [](const DriveInfo* a, const DriveInfo* b) { return compare_disk_rows(*a, *b); });

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DriveInfo& drive = *rows[i];
        const auto letter = sensors::disk::mount_point_letter(drive.mount_point);
        const bool was_empty = monitored_disks.empty();
        bool monitored = is_monitored(monitored_disks, drive.mount_point);
        const bool last_ticked = monitored && std::none_of(rows.begin(), rows.end(), [&](const DriveInfo* other) {
            return other->mount_point != drive.mount_point && is_monitored(monitored_disks, other->mount_point);
        });
        const bool selected = smart_enabled && smart_window_drive && letter &&
                              *letter == sensors::disk::ascii_upper(*smart_window_drive);
        bool changed = false;

        ImGui::PushID(static_cast<int>(i));
        tk::FrameStyle style;
        style.inner_margin = 4.0f;
        style.inner_margin_y = 3.0f;
        style.rounding = 4.0f;
        if (selected) {
            style.fill = kSelectedFill;
            style.stroke = tk::Stroke{1.0f, kCyan};
        }
        const tk::Rect rect = tk::frame(style, [&] {
            disk_row(disk_row_label(drive), monitored, changed, monitored_disks, drive, last_ticked);
        });

        // An empty list monitors every drive: unticking one then monitors all the others.
        if (changed && !monitored && was_empty) {
            for (const DriveInfo* other : rows) {
                const std::string& m = other->mount_point;
                if (m != drive.mount_point && std::find(monitored_disks.begin(), monitored_disks.end(), m) == monitored_disks.end())
                    monitored_disks.push_back(m);
            }
        }

        if (smart_enabled) {
            const tk::Response click = tk::interact(rect, tk::Sense::Click, kRowClickId);
            if (click.hovered) {
                ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
                if (!selected) tk::paint_rect_stroke(rect, 4.0f, tk::Stroke{0.6f, kHoverOutline});
            }
            if (click.clicked && !changed && letter) {
                if (smart_window_drive && sensors::disk::ascii_upper(*smart_window_drive) == *letter)
                    smart_window_drive.reset();
                else
                    smart_window_drive = *letter;
            }
        }
        ImGui::PopID();
        if (i + 1 < rows.size()) row_separator();
    }
}

}  // namespace vorix::ui::hud
