#include "ui/hud/panel_chrome.h"

#include "ui/hud/painters.h"
#include "ui/hud/palette.h"
#include "ui/toolkit/text.h"

#include <string>

namespace vorix::ui::hud {

namespace tk = toolkit;

std::uint8_t panel_fill_alpha(float opacity) {
    return tk::alpha_byte((opacity * 0.95f) * 255.0f);
}

PanelChrome panel_chrome(bool alert, float opacity) {
    PanelChrome c;
    c.fill = palette::panel_fill(panel_fill_alpha(opacity));
    if (alert) {
        c.border = tk::Stroke{1.0f, palette::kRed};
        c.brackets = tk::Stroke{1.5f, palette::kRed};
        c.title = palette::kRed;
    } else {
        c.border = tk::Stroke{1.0f, tk::Color::unmultiplied(0, 243, 255, 100)};
        c.brackets = tk::Stroke{1.0f, tk::Color::unmultiplied(0, 136, 255, 50)};
        c.title = palette::kCyan;
    }
    return c;
}

void alert_badge(tk::RowSide& ui, bool alert) {
    if (!alert) return;
    ui.label(tk::RichText(kAlertBadgeText, kAlertBadgeSize, palette::kRed).strong());
}

void panel_title_row(std::string_view title, bool alert) {
    tk::HudRow row;
    row.left().label(
        tk::RichText(std::string(title), kPanelTitleSize, alert ? palette::kRed : palette::kCyan)
            .strong());
    alert_badge(row.right(), alert);
}

void draw_hud_panel(std::string_view title, bool alert, float opacity,
                    tk::FnRef<void()> body) {
    const PanelChrome chrome = panel_chrome(alert, opacity);
    const tk::Rect outer = tk::frame(tk::FrameStyle{chrome.fill, chrome.border, 0.0f, kPanelMargin},
                                     [&] {
                                         panel_title_row(title, alert);
                                         tk::space(6.0f);
                                         body();
                                     });
    paint_corner_brackets(outer, chrome.brackets, kPanelBracketLength);
}

}  // namespace vorix::ui::hud
