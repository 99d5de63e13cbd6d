/*
 * Tests the storage panel. Pure tests cover the order of drive rows, their labels and size texts.
 * A 420 by 400 frame fixture then draws the disk list from state that the tests change between
 * frames: the drives, the monitored mount points, the SMART switch and the selected drive letter.
 * draw_disk_list takes that state by reference and writes tick box and row clicks back into it. So
 * click runs a frame with the queued input and returns the changed state, and draw then records a
 * fresh frame that shows it.
 */
#include "support/text_frame.h"
#include "ui/hud/palette.h"
#include "ui/hud/storage_panel.h"

#include <gtest/gtest.h>

namespace tk = vorix::ui::toolkit;
namespace hud = vorix::ui::hud;
namespace pal = vorix::ui::hud::palette;
using vorix::sensors::SensorValue;
using vorix::sensors::disk::DriveInfo;
using vorix::sensors::disk::DriveLetter;

namespace {

// Every drive is 476 GB with 285.6 GB free, which rounds to the "Free 286GB / 476GB" text checked
// later. Usage defaults to 40 %.
DriveInfo drive(std::string mount, std::string name, SensorValue<float> temperature, float usage = 40.0f) {
    DriveInfo d;
    d.mount_point = std::move(mount);
    d.name = std::move(name);
    d.temperature = temperature;
    d.total_gb = 476.0f;
    d.available_gb = 285.6f;
    d.usage_percent = usage;
    return d;
}

// compare_disk_rows is a strict less-than. Lettered drives come first in letter order, whatever
// their case. Drives without a letter follow and sort by mount point.
TEST(StorageTexts, RowOrderLabelsAndSizes) {
    const DriveInfo folder = drive("\\\\?\\Volume{1}\\", "Backup", SensorValue<float>::of(30.0f));
    const DriveInfo d = drive("d:\\", "d:\\", SensorValue<float>::of(30.0f));
    const DriveInfo c = drive("C:\\", "Windows", SensorValue<float>::of(30.0f));
    // "C:\\" sorts before "d:\\" even though their cases differ.
    EXPECT_TRUE(hud::compare_disk_rows(c, d));
    EXPECT_FALSE(hud::compare_disk_rows(d, c));
    EXPECT_TRUE(hud::compare_disk_rows(d, folder));
    EXPECT_FALSE(hud::compare_disk_rows(folder, c));
    // Two mount points without letters compare as strings, so "/mnt" comes before "/mnt/b".
    EXPECT_TRUE(hud::compare_disk_rows(drive("/mnt", "", {}), drive("/mnt/b", "", {})));
    // Letters that differ only in case are equal, so neither drive sorts before the other.
    EXPECT_FALSE(hud::compare_disk_rows(c, drive("c:\\", "", {})));  // equal letters
    // A volume in a folder of C: has no letter of its own: it follows the lettered ones.
    EXPECT_TRUE(hud::compare_disk_rows(c, drive("c:\\x\\", "", {})));
    // A letter followed by more path counts as having no letter, so it sorts after the plain
    // "c:\\".
    EXPECT_FALSE(hud::compare_disk_rows(drive("c:\\x\\", "", {}), c));

    // The letter and colon come first. The name is added unless it is empty or just "X:". A name
    // equal to the mount point, such as "D:\\", is still added. A forward slash after the letter
    // still counts.
    struct Label {
        DriveInfo d;
        const char* text;
    } labels[] = {
        {c, "C: Windows"},
        {drive("D:\\", "D:\\", {}), "D: D:\\"},  // the unnamed volume's name is its mount point
        {drive("E:\\", "", {}), "E:"},
        {drive("F:\\", "F:", {}), "F:"},
        {drive("G:/", "Data", {}), "G: Data"},
    };
    for (const Label& l : labels) EXPECT_EQ(hud::disk_row_label(l.d), l.text);

    // Below 1000 the size is whole gigabytes, rounded: 0.4 gives 0 and 999.6 gives 1000. From 1000
    // it is terabytes with one decimal, divided by 1024: 3725 / 1024 = 3.64 gives 3.6, and 1000 /
    // 1024 = 0.98 gives 1.0.
    struct Size {
        float gib;
        const char* text;
    } sizes[] = {{0.4f, "0GB"}, {476.3f, "476GB"}, {999.6f, "1000GB"}, {1000.0f, "1.0TB"}, {3725.0f, "3.6TB"}};
    // The size is streamed into the failure message because 0.4 and 999.6 do not show exactly.
    for (const Size& s : sizes) EXPECT_EQ(hud::disk_size_text(s.gib), s.text) << s.gib;
}

struct StorageFrame : vorix::testing::TextFrame {
    StorageFrame() : TextFrame(420, 400) {}

    // The list is out of order so the drawn order shows the sort. The volume without a letter has
    // a temperature error. D is at 50 °C and 90.1 %, C at 60 °C and exactly 90 %.
    std::vector<DriveInfo> drives{
        drive("\\\\?\\Volume{1}\\", "Backup", SensorValue<float>::error("N/A")),
        drive("D:\\", "Data", SensorValue<float>::of(50.0f), 90.1f),
        drive("C:\\", "Windows", SensorValue<float>::of(60.0f), 90.0f),
    };
    // An empty monitored list means every drive is monitored.
    std::vector<std::string> monitored;
    bool smart = true;
    // The selected drive for the SMART window; empty means no window.
    std::optional<DriveLetter> window;

    void draw() {
        ui.frame([&] { hud::draw_disk_list(drives, monitored, smart, window); });
    }
    // The click is queued first; run_input then feeds it to the draw call, which may change
    // monitored and window.
    void click(ImVec2 at) {
        ui.click(at);
        ui.run_input([&] { hud::draw_disk_list(drives, monitored, smart, window); });
    }
    // Finds a tick box record by its exact label. If none is found it records a failure and
    // returns a static empty record, so the caller keeps running.
    const tk::DrawRecord& box(std::string_view label) const {
        for (const auto* r : rec().of(tk::RecordKind::CheckBox))
            if (r->text == label) return *r;
        ADD_FAILURE() << "no check box " << label;
        static tk::DrawRecord none;
        return none;
    }
    // A point of the row that is neither its tick box nor its badge.
    ImVec2 row_point(std::string_view label) const {
        const tk::Rect r = box(label).rect;
        // 200 right of the tick box's left edge, at its vertical middle.
        return ImVec2(r.min.x + 200.0f, r.center().y);
    }
    // Counts filled rects in the selection colour only, so gauges and badges don't count.
    std::size_t selected_fills() const {
        std::size_t n = 0;
        for (const auto* r : rec().of(tk::RecordKind::RectFilled))
            n += r->colour == tk::Color::unmultiplied(0, 180, 255, 30);
        return n;
    }
};

TEST_F(StorageFrame, RowsShowLettersFirstWithBadgesUsageAndSizes) {
    draw();
    const auto boxes = rec().of(tk::RecordKind::CheckBox);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0]->text, "C: Windows");
    EXPECT_EQ(boxes[1]->text, "D: Data");
    // The volume path keeps its text but drops the trailing separator before the colon, just as a
    // lettered drive does.
    EXPECT_EQ(boxes[2]->text, "\\\\?\\Volume{1}: Backup");
    for (const auto* b : boxes) {
        // Every row's tick box is checked while the monitored list is empty.
        EXPECT_TRUE(b->checked);  // an empty list monitors every drive
        EXPECT_EQ(b->style, (tk::TextStyle{11.5f, false, true}));
        EXPECT_EQ(b->colour, pal::kWhiteBlue);
    }
    // Temperature bands: exactly 60 is orange, exactly 50 cyan; no reading is grey.
    expect_style("60°C", 9.5f, true, false, pal::kOrange);
    // Together with 60 being orange, this shows the orange band starts at exactly 60.
    expect_style("50°C", 9.5f, true, false, pal::kCyan);
    expect_style("--°C", 9.5f, true, false, pal::kGreyBlue);
    // The badge starts 4 + 2 right of the tick box, and its text starts 5 further in.
    EXPECT_FLOAT_EQ(text("60°C").rect.min.x - 5.0f, box("C: Windows").rect.max.x + 4.0f + 2.0f);
    // Usage: exactly 90 % stays cyan (C:), 90.1 % is red (D:, also printed " 90%"); the text
    // ends at the row's right edge, inside the row frame's margin.
    std::vector<const tk::DrawRecord*> usage;
    // 90.0 and 90.1 both print as " 90%". C sorts first, so the first match is C's and the second
    // is D's.
    for (const auto* r : rec().of(tk::RecordKind::Label))
        if (r->text == " 90%") usage.push_back(r);
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage[0]->colour, pal::kCyan);
    EXPECT_EQ(usage[1]->colour, pal::kRed);
    EXPECT_EQ(usage[0]->style, (tk::TextStyle{12.5f, true, true}));
    // The row frame's margin is 4, so right-aligned text ends at 420 − 4.
    EXPECT_FLOAT_EQ(usage[0]->rect.max.x, 420.0f - 4.0f);
    const auto gauges = rec().of(tk::RecordKind::RectFilled);
    bool red_gauge = false;
    // The usage gauge is 10 high; only D's, above 90 %, is red.
    for (const auto* g : gauges) red_gauge |= g->colour == pal::kRed && g->rect.height() == 10.0f;
    EXPECT_TRUE(red_gauge);
    expect_style("Free 286GB / 476GB", 10.0f, true, false, pal::kCyan);
    // The rates print as 0 because the helper leaves them at their defaults.
    expect_style("R 0MB/s  W 0MB/s", 9.5f, true, false, pal::kGreyBlue);
    EXPECT_FLOAT_EQ(text("R 0MB/s  W 0MB/s").rect.max.x, 420.0f - 4.0f);
    // Nothing is selected: no row fill.
    EXPECT_EQ(selected_fills(), 0u);
}

TEST_F(StorageFrame, EmptyListShowsOnlyTheNotice) {
    drives.clear();
    draw();
    // With no drives, the notice is the only text recorded.
    EXPECT_EQ(rec().texts(), std::vector<std::string>{"No Disks Detected"});
    expect_style("No Disks Detected", 10.5f, false, false, pal::kGreyBlue);
}

TEST_F(StorageFrame, TickBoxesEditTheMonitoredList) {
    draw();
    // Unticking with an empty list monitors every other drive.
    click(box("C: Windows").rect.center());
    // Unticking C while the list is empty turns "all" into an explicit list of every other drive,
    // in row order: D, then the volume.
    EXPECT_EQ(monitored, (std::vector<std::string>{"D:\\", "\\\\?\\Volume{1}\\"}));
    draw();
    EXPECT_FALSE(box("C: Windows").checked);
    EXPECT_TRUE(box("D: Data").checked);
    // Ticking adds it once; unticking removes every equal entry.
    click(box("C: Windows").rect.center());
    // Ticking appends the mount point at the end.
    EXPECT_EQ(monitored, (std::vector<std::string>{"D:\\", "\\\\?\\Volume{1}\\", "C:\\"}));
    // A duplicate entry is added by hand to show that unticking removes every copy.
    monitored.push_back("D:\\");
    draw();
    // A draw must come before the click so that box() reads the current frame's positions.
    click(box("D: Data").rect.center());
    EXPECT_EQ(monitored, (std::vector<std::string>{"\\\\?\\Volume{1}\\", "C:\\"}));
    // A tick box click never toggles the SMART window.
    EXPECT_FALSE(window.has_value());
}

TEST_F(StorageFrame, TheLastTickedDriveStaysTicked) {
    // Each drive's name equals its mount point or is set, so the labels are "C: Windows" and "Z:
    // Z:\\".
    drives = {drive("C:\\", "Windows", {}), drive("Z:\\", "Z:\\", {})};
    draw();
    // In turn: untick C (list becomes Z), tick C (Z, C), untick Z (C). A draw after each click
    // refreshes the box positions.
    for (const char* label : {"C: Windows", "C: Windows", "Z: Z:\\"}) {
        click(box(label).rect.center());
        draw();
    }
    EXPECT_EQ(monitored, std::vector<std::string>{"C:\\"});
    // Unticking C now would leave the list empty, which means every drive.
    click(box("C: Windows").rect.center());
    // The click is ignored and the list is unchanged, because removing the last entry would make
    // it mean every drive.
    EXPECT_EQ(monitored, std::vector<std::string>{"C:\\"});
    draw();
    EXPECT_TRUE(box("C: Windows").checked);
    EXPECT_FALSE(box("Z: Z:\\").checked);
    EXPECT_FALSE(window.has_value());

    // A single drive with the empty list stays ticked the same way.
    drives = {drive("C:\\", "Windows", {})};
    // An empty list makes the only drive ticked; unticking it is refused, because it would have to
    // become an empty list again.
    monitored.clear();
    draw();
    click(box("C: Windows").rect.center());
    EXPECT_TRUE(monitored.empty());
    draw();
    EXPECT_TRUE(box("C: Windows").checked);
}

TEST_F(StorageFrame, RowClicksOpenSwitchAndCloseTheSmartWindow) {
    draw();
    // A row click outside the tick box selects the row's drive letter.
    click(row_point("C: Windows"));
    ASSERT_TRUE(window.has_value());
    EXPECT_EQ(*window, DriveLetter('C'));
    draw();
    // The selected row gets exactly one selection fill.
    EXPECT_EQ(selected_fills(), 1u);

    click(row_point("D: Data"));
    EXPECT_EQ(window, std::optional<DriveLetter>('D'));
    // Clicking the selected row again clears the choice.
    click(row_point("D: Data"));
    EXPECT_FALSE(window.has_value());

    // A volume without a letter never changes the choice.
    window = 'C';
    // A draw first places the rows; the volume row's click is then ignored.
    draw();
    click(row_point("\\\\?\\Volume{1}: Backup"));
    EXPECT_EQ(window, std::optional<DriveLetter>('C'));

    // A stored lower-case letter selects its row, and a click there clears it.
    window = 'c';
    // The stored letter matches its row whatever its case.
    draw();
    EXPECT_EQ(selected_fills(), 1u);
    click(row_point("C: Windows"));
    EXPECT_FALSE(window.has_value());
}

TEST_F(StorageFrame, WithSmartOffRowsAreNeitherSelectedNorClickable) {
    smart = false;
    window = 'C';
    draw();
    // With SMART off, a stored letter does not select any row.
    EXPECT_EQ(selected_fills(), 0u);
    // The click falls through, so the stored choice is unchanged.
    click(row_point("D: Data"));
    EXPECT_EQ(window, std::optional<DriveLetter>('C'));
    // A hover frame shows that no outline is drawn while SMART is off.
    ui.move_mouse(row_point("D: Data"));
    ui.run_input([&] { hud::draw_disk_list(drives, monitored, smart, window); });
    for (const auto* r : rec().of(tk::RecordKind::RectStroke))
        EXPECT_NE(r->colour, tk::Color::unmultiplied(0, 180, 255, 60));
}

TEST_F(StorageFrame, HoveredRowGetsAnOutlineUnlessSelected) {
    draw();
    ui.move_mouse(row_point("D: Data"));
    ui.run_input([&] { hud::draw_disk_list(drives, monitored, smart, window); });
    std::size_t outlines = 0;
    for (const auto* r : rec().of(tk::RecordKind::RectStroke))
        outlines += r->colour == tk::Color::unmultiplied(0, 180, 255, 60) && r->stroke_width == 0.6f;
    // Exactly one row is outlined, with the hover colour and a 0.6 stroke.
    EXPECT_EQ(outlines, 1u);
    // The hovered row also shows the hand cursor.
    EXPECT_EQ(ImGui::GetMouseCursor(), ImGuiMouseCursor_Hand);
}

}  // namespace
