// Kept meshes must draw exactly what Dear ImGui draws: the same vertices (positions within
// float rounding of the translation), UVs, colours and triangles, at any position, in any
// colour, and nothing kept where Dear ImGui would clip differently.
#include "support/headless_ui.h"
#include "ui/toolkit/fonts.h"
#include "ui/toolkit/layout.h"
#include "ui/toolkit/mesh_cache.h"
#include "ui/toolkit/plot.h"
#include "ui/toolkit/text.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace tk = vorix::ui::toolkit;
namespace mesh = vorix::ui::toolkit::mesh;
using vorix::testing::HeadlessUi;

namespace {

struct Mesh {
    std::vector<ImDrawVert> vertices;
    std::vector<unsigned> indices;  // vertex numbers within the run
};

Mesh capture(const std::function<void(ImDrawList*)>& draw) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int v0 = dl->VtxBuffer.Size;
    const int i0 = dl->IdxBuffer.Size;
    draw(dl);
    Mesh m;
    m.vertices.assign(dl->VtxBuffer.Data + v0, dl->VtxBuffer.Data + dl->VtxBuffer.Size);
    // Indices count from the command's vertex offset (moved when 16-bit indices run out).
    const unsigned offset = dl->_CmdHeader.VtxOffset;
    for (int k = i0; k < dl->IdxBuffer.Size; ++k) m.indices.push_back(dl->IdxBuffer[k] + offset - unsigned(v0));
    return m;
}

void expect_same(const Mesh& expected, const Mesh& got, const std::string& what) {
    ASSERT_EQ(got.vertices.size(), expected.vertices.size()) << what;
    ASSERT_EQ(got.indices, expected.indices) << what;
    for (std::size_t k = 0; k < got.vertices.size(); ++k) {
        const ImDrawVert& a = expected.vertices[k];
        const ImDrawVert& b = got.vertices[k];
        ASSERT_NEAR(b.pos.x, a.pos.x, 1e-3) << what << " vertex " << k;
        ASSERT_NEAR(b.pos.y, a.pos.y, 1e-3) << what << " vertex " << k;
        ASSERT_EQ(b.uv.x, a.uv.x) << what << " vertex " << k;
        ASSERT_EQ(b.uv.y, a.uv.y) << what << " vertex " << k;
        ASSERT_EQ(b.col, a.col) << what << " vertex " << k;
    }
}

// The last frame's first draw list, whole.
Mesh drawn(const HeadlessUi& ui) {
    const ImDrawList* dl = ui.draw_data()->CmdLists[0];
    Mesh m;
    m.vertices.assign(dl->VtxBuffer.begin(), dl->VtxBuffer.end());
    for (const ImDrawIdx i : dl->IdxBuffer) m.indices.push_back(i);
    return m;
}

const ImFont* font13() { return tk::font_set().resolve(tk::TextStyle{13.0f, false, false}).font; }

struct Case {
    const char* name;
    // Draws the shape at `at` in `col`, through Dear ImGui or through the kept meshes.
    std::function<void(ImDrawList*, ImVec2 at, ImU32 col)> direct, kept;
};

// Sixty samples of a graph from `a`, shaped by `seed`.
std::vector<ImVec2> graph(ImVec2 a, int seed) {
    std::vector<ImVec2> p;
    for (int i = 0; i < 60; ++i) p.emplace_back(a.x + 4.0f * float(i), a.y + float((i * seed) % 40));
    return p;
}

std::vector<Case> cases() {
    auto text = [](const char* s) {
        return Case{s,
                    [s](ImDrawList* dl, ImVec2 at, ImU32 col) { dl->AddText(font13(), 13.0f, at, col, s); },
                    [s](ImDrawList* dl, ImVec2 at, ImU32 col) { mesh::text(dl, font13(), 13.0f, at, col, s); }};
    };
    auto v = [](ImVec2 a, float x, float y) { return ImVec2(a.x + x, a.y + y); };
    return {
        text("CPU 42.5%"),
        text("C:\\ Windows (953 GB)"),
        text("日本語 é"),  // glyphs the font lacks: its fallback glyph
        {"rounded fill",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddRectFilled(a, v(a, 120.5f, 18.0f), c, 4.0f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::rect_filled(dl, a, v(a, 120.5f, 18.0f), c, 4.0f, 0); }},
        {"top-rounded fill",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             dl->AddRectFilled(a, v(a, 60.0f, 30.0f), c, 6.0f, ImDrawFlags_RoundCornersTop);
         },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             mesh::rect_filled(dl, a, v(a, 60.0f, 30.0f), c, 6.0f, ImDrawFlags_RoundCornersTop);
         }},
        {"square fill",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddRectFilled(a, v(a, 10.0f, 10.0f), c); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::rect_filled(dl, a, v(a, 10.0f, 10.0f), c, 0.0f, 0); }},
        {"rect stroke",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddRect(a, v(a, 300.0f, 90.0f), c, 0.0f, 0, 1.0f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::rect(dl, a, v(a, 300.0f, 90.0f), c, 0.0f, 0, 1.0f); }},
        {"rounded thick stroke",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddRect(a, v(a, 80.0f, 24.0f), c, 3.0f, 0, 1.5f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::rect(dl, a, v(a, 80.0f, 24.0f), c, 3.0f, 0, 1.5f); }},
        {"thin line",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddLine(a, v(a, 0.0f, 140.0f), c, 1.0f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::line(dl, a, v(a, 0.0f, 140.0f), c, 1.0f); }},
        {"thick diagonal line",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddLine(a, v(a, 4.5f, -17.4f), c, 2.5f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::line(dl, a, v(a, 4.5f, -17.4f), c, 2.5f); }},
        {"elbow",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             const ImVec2 p[3] = {v(a, 0, 12), a, v(a, 12, 0)};
             dl->AddPolyline(p, 3, c, 0, 1.5f);
         },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             const ImVec2 p[3] = {v(a, 0, 12), a, v(a, 12, 0)};
             mesh::polyline(dl, p, c, 1.5f);
         }},
        // Graph lines: kept by their points; two lines of the same length never share a mesh.
        {"graph line",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             const auto p = graph(a, 7);
             dl->AddPolyline(p.data(), int(p.size()), c, 0, 1.5f);
         },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::polyline(dl, graph(a, 7), c, 1.5f); }},
        {"other graph line",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) {
             const auto p = graph(a, 11);
             dl->AddPolyline(p.data(), int(p.size()), c, 0, 1.5f);
         },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::polyline(dl, graph(a, 11), c, 1.5f); }},
        {"filled circle",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddCircleFilled(a, 3.0f, c); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::circle_filled(dl, a, 3.0f, c); }},
        {"circle",
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { dl->AddCircle(a, 7.5f, c, 0, 1.5f); },
         [=](ImDrawList* dl, ImVec2 a, ImU32 c) { mesh::circle(dl, a, 7.5f, c, 1.5f); }},
    };
}

TEST(MeshCache, CopiesEqualDearImGuisOwnTriangles) {
    HeadlessUi ui(ImVec2(1280, 800));
    // First use (made), then kept copies elsewhere, at fractional positions, in other colours
    // (anti-aliasing fringes take the new colour at alpha 0).
    const ImVec2 places[] = {{100.0f, 100.0f}, {412.25f, 37.5f}, {7.0f, 640.75f}, {100.0f, 100.0f}};
    const ImU32 colours[] = {IM_COL32(255, 255, 255, 255), IM_COL32(0, 243, 255, 128),
                             IM_COL32(230, 80, 10, 255), IM_COL32(12, 34, 56, 1)};
    for (int frame = 0; frame < 2; ++frame) {
        ui.frame([&] {
            for (const Case& c : cases())
                for (std::size_t k = 0; k < std::size(places); ++k) {
                    const ImVec2 at = places[k];
                    const ImU32 col = colours[k];
                    const Mesh expected = capture([&](ImDrawList* dl) { c.direct(dl, at, col); });
                    const Mesh got = capture([&](ImDrawList* dl) { c.kept(dl, at, col); });
                    ASSERT_FALSE(expected.vertices.empty()) << c.name;
                    expect_same(expected, got, std::string(c.name) + " #" + std::to_string(k));
                }
        });
    }
}

TEST(MeshCache, InvisibleColoursAndClippedTextsDrawAsDearImGuiDoes) {
    HeadlessUi ui(ImVec2(1280, 800));
    ui.frame([&] {
        for (const Case& c : cases()) {
            const Mesh none = capture([&](ImDrawList* dl) { c.kept(dl, ImVec2(50, 50), IM_COL32(255, 0, 0, 0)); });
            EXPECT_TRUE(none.vertices.empty()) << c.name;
        }
        // A kept text whose glyphs cross the clip rectangle: Dear ImGui leaves some out.
        const char* s = "clipped text here";
        mesh::text(ImGui::GetWindowDrawList(), font13(), 13.0f, ImVec2(10, 10), IM_COL32_WHITE, s);
        ImGui::GetWindowDrawList()->PushClipRect(ImVec2(200, 200), ImVec2(240, 300), false);
        for (const ImVec2 at : {ImVec2(180, 220), ImVec2(220, 220), ImVec2(200, 190), ImVec2(200, 295)}) {
            const Mesh expected = capture([&](ImDrawList* dl) { dl->AddText(font13(), 13.0f, at, IM_COL32_WHITE, s); });
            const Mesh got = capture([&](ImDrawList* dl) { mesh::text(dl, font13(), 13.0f, at, IM_COL32_WHITE, s); });
            expect_same(expected, got, "clipped");
        }
        ImGui::GetWindowDrawList()->PopClipRect();
    });
}

TEST(MeshCache, ManyMoreShapesThanTheTableHoldsStayExact) {
    HeadlessUi ui(ImVec2(1280, 800));
    // 10,000 keys, twice over; a few hundred per frame keep each frame's vertices in 16 bits.
    for (int pass = 0; pass < 2; ++pass)
        for (int first = 0; first < 5000; first += 250) {
            ui.frame([&] {
                for (int i = first; i < first + 250; ++i) {
                    const ImVec2 a(10.0f + float(i % 50), 10.0f + float(i % 70));
                    const ImVec2 b(a.x + 5.0f + float(i % 97), a.y + 3.0f + float(i / 97));
                    const std::string s = std::to_string(i);
                    const Mesh e1 = capture([&](ImDrawList* dl) { dl->AddRect(a, b, IM_COL32_WHITE, 2.0f, 0, 1.0f); });
                    const Mesh g1 = capture([&](ImDrawList* dl) { mesh::rect(dl, a, b, IM_COL32_WHITE, 2.0f, 0, 1.0f); });
                    expect_same(e1, g1, "rect " + s);
                    const Mesh e2 = capture([&](ImDrawList* dl) { dl->AddText(font13(), 13.0f, a, IM_COL32_WHITE, s.c_str()); });
                    const Mesh g2 = capture([&](ImDrawList* dl) { mesh::text(dl, font13(), 13.0f, a, IM_COL32_WHITE, s); });
                    expect_same(e2, g2, "text " + s);
                    if (testing::Test::HasFatalFailure()) return;
                }
            });
            if (testing::Test::HasFatalFailure()) return;
        }
}

TEST(MeshCache, TextRunMeasuresAsDearImGui) {
    HeadlessUi ui(ImVec2(800, 600));
    ui.frame([&] {
        for (const std::string& s : std::vector<std::string>{"", "a", "two\nlines", std::string(64, 'W'), std::string(65, 'W')}) {
            const ImVec2 expected = font13()->CalcTextSizeA(13.0f, FLT_MAX, 0.0f, s.data(), s.data() + s.size());
            const ImVec2 got = mesh::TextRun(font13(), 13.0f, s).size();
            EXPECT_EQ(got.x, expected.x) << s;
            EXPECT_EQ(got.y, expected.y) << s;
        }
    });
}

// A run of chrome drawn through a group: the second time it is copied, and the copy equals
// the run drawn afresh at that anchor.
void draw_run(ImVec2 a) {
    ImDrawList* dl = ImGui::GetWindowDrawList();
    mesh::rect_filled(dl, a, ImVec2(a.x + 90, a.y + 40), IM_COL32(6, 10, 18, 120), 3.0f, 0);
    mesh::line(dl, ImVec2(a.x, a.y + 20), ImVec2(a.x + 90, a.y + 20), IM_COL32(120, 160, 190, 32), 1.0f);
    mesh::text(dl, font13(), 13.0f, ImVec2(a.x + 3.5f, a.y + 2.25f), IM_COL32(70, 100, 130, 255), "100");
}

TEST(MeshCache, GroupsCopyTheirRunOnlyWhereItDrawsTheSame) {
    HeadlessUi ui(ImVec2(1280, 800));
    ui.frame([&] {
        const std::string_view key = "run";
        const ImVec2 first(100.25f, 50.5f);
        {
            mesh::Group g(ImGui::GetWindowDrawList(), key, first);
            ASSERT_FALSE(g.kept());
            draw_run(first);
            g.end(ImVec2(42.0f, 0.0f));
        }
        // A whole-pixel move: copied, with the value kept beside it.
        const ImVec2 moved(first.x + 300.0f, first.y + 17.0f);
        const Mesh expected = capture([&](ImDrawList*) { draw_run(moved); });
        bool kept = false;
        const Mesh got = capture([&](ImDrawList* dl) {
            mesh::Group g(dl, key, moved);
            kept = g.kept();
            EXPECT_EQ(g.value().x, 42.0f);
        });
        ASSERT_TRUE(kept);
        expect_same(expected, got, "moved group");
        // Another fraction of a pixel places texts differently: not copied.
        EXPECT_FALSE(mesh::Group(ImGui::GetWindowDrawList(), key, ImVec2(moved.x + 0.5f, moved.y)).kept());
        // A copy that would cross the clip rectangle: drawn afresh instead.
        ImGui::GetWindowDrawList()->PushClipRect(ImVec2(0, 0), ImVec2(first.x + 50.0f, 800), false);
        EXPECT_FALSE(mesh::Group(ImGui::GetWindowDrawList(), key, first).kept());
        ImGui::GetWindowDrawList()->PopClipRect();
        // A run that changes the clip rectangle inside is never kept.
        {
            mesh::Group g(ImGui::GetWindowDrawList(), "clips", first);
            ImGui::GetWindowDrawList()->PushClipRect(ImVec2(0, 0), ImVec2(500, 500), true);
            draw_run(first);
            g.end();
        }
        ImGui::GetWindowDrawList()->PopClipRect();
        EXPECT_FALSE(mesh::Group(ImGui::GetWindowDrawList(), "clips", first).kept());
    });
}

TEST(MeshCache, KeptPlotChromeDrawsTheSameAsDrawnAfresh) {
    HeadlessUi ui(ImVec2(1280, 800));
    auto body = [] {
        tk::PlotSettings s;
        s.id = "cached_plot";
        s.width = 400.0f;
        s.height = 120.0f;
        s.include_y = {0.0, 100.0};
        tk::plot(s, [](tk::PlotUi& plot) {
            tk::PlotLine line;
            for (int i = 0; i < 60; ++i) line.points.push_back({double(i), double((i * 37) % 100)});
            line.stroke = tk::Stroke{1.5f, tk::Color::rgb(0, 243, 255)};
            plot.line(std::move(line));
        });
    };
    ui.frame(body);  // recording: the chrome drawn piece by piece
    const Mesh afresh = drawn(ui);
    ui.set_recording(false);
    ui.frame(body);  // kept
    ui.frame(body);  // copied
    expect_same(afresh, drawn(ui), "plot");
}

// Rows of plain labels are kept: copied, they draw and lay out exactly as built afresh (a
// recording frame builds them piece by piece), also where a clip rectangle cuts one.
TEST(MeshCache, KeptRowsDrawAndLayOutAsBuiltAfresh) {
    HeadlessUi ui(ImVec2(1280, 800));
    std::vector<ImVec2> cursors;
    auto body = [&] {
        cursors.clear();
        for (int i = 0; i < 3; ++i) {
            tk::HudRow row;
            row.left().label(tk::RichText("CPU Package Power:", 11.0f, tk::Color::rgb(70, 100, 130)));
            row.right().label(tk::RichText(std::to_string(40 + i) + ".5 W", 13.0f, tk::Color::rgb(0, 243, 255)).mono());
            cursors.push_back(ImGui::GetCursorScreenPos());
        }
        {
            tk::HudRow row;
            row.set_min_height(24.0f);
            row.left().label(tk::RichText("Free: 22.9 GB", 10.5f, tk::Color::rgb(200, 210, 220))).space(12.0f)
                .label(tk::RichText("Used", 10.5f, tk::Color::rgb(200, 210, 220)).strong());
        }
        cursors.push_back(ImGui::GetCursorScreenPos());
        ImGui::PushClipRect(ImVec2(0, 0), ImVec2(60, 800), true);  // cuts the next row
        {
            tk::HudRow row;
            row.left().label(tk::RichText("a row wider than the clip", 12.0f, tk::Color::rgb(255, 255, 255)));
        }
        ImGui::PopClipRect();
        cursors.push_back(ImGui::GetCursorScreenPos());
        tk::label(tk::RichText("after", 12.0f, tk::Color::rgb(255, 255, 255)));
    };
    ui.frame(body);  // recording: built piece by piece
    const Mesh afresh = drawn(ui);
    const std::vector<ImVec2> afresh_cursors = cursors;
    ui.set_recording(false);
    ui.frame(body);  // kept
    ui.frame(body);  // copied
    expect_same(afresh, drawn(ui), "rows");
    ASSERT_EQ(cursors.size(), afresh_cursors.size());
    for (std::size_t k = 0; k < cursors.size(); ++k) {
        EXPECT_EQ(cursors[k].x, afresh_cursors[k].x) << k;
        EXPECT_EQ(cursors[k].y, afresh_cursors[k].y) << k;
    }
}

// A row drawn once with a label left out as clipped is not kept that way: drawn in full later,
// it shows every label.
TEST(MeshCache, RowsWithAClippedOutLabelAreNotKept) {
    HeadlessUi ui(ImVec2(1280, 800));
    bool clip = false;
    auto body = [&] {
        if (clip) ImGui::PushClipRect(ImVec2(0, 0), ImVec2(300, 800), true);
        {
            tk::HudRow row;
            row.left().label(tk::RichText("Ping:", 12.0f, tk::Color::rgb(70, 100, 130)));
            row.right().label(tk::RichText("3 ms", 12.0f, tk::Color::rgb(0, 243, 255)));
        }
        if (clip) ImGui::PopClipRect();
    };
    ui.frame(body);
    const Mesh full = drawn(ui);
    ui.set_recording(false);
    clip = true;
    ui.frame(body);  // the right label lies wholly outside: left out
    EXPECT_LT(drawn(ui).vertices.size(), full.vertices.size());
    clip = false;
    ui.frame(body);
    ui.frame(body);
    expect_same(full, drawn(ui), "row drawn in full");
}

// The table is fixed; what its meshes hold follows what was drawn lately. Hours of changing
// values (here: thousands of distinct graph lines and texts) leave nothing behind once they
// are no longer drawn.
TEST(MeshCache, StorageFollowsWhatIsDrawnLately) {
    HeadlessUi ui(ImVec2(1280, 800));
    for (int frame = 0; frame < 300; ++frame) {
        ui.frame([&] {
            ImDrawList* dl = ImGui::GetWindowDrawList();
            for (int k = 0; k < 10; ++k) {
                mesh::polyline(dl, graph(ImVec2(10, 10), 3 + frame * 10 + k), IM_COL32_WHITE, 1.5f);
                mesh::text(dl, font13(), 13.0f, ImVec2(10, 300), IM_COL32_WHITE,
                           "value " + std::to_string(frame * 10 + k));
            }
        });
    }
    const std::size_t busy = mesh::storage_bytes();
    EXPECT_GT(busy, 0u);
    for (int frame = 0; frame < 300; ++frame)
        ui.frame([&] {
            mesh::text(ImGui::GetWindowDrawList(), font13(), 13.0f, ImVec2(10, 300), IM_COL32_WHITE, "still");
        });
    EXPECT_LT(mesh::storage_bytes(), 64u * 1024u);
    EXPECT_LT(mesh::storage_bytes(), busy / 10);
}

}  // namespace
