#include "ui/toolkit/recorder.h"

namespace vorix::ui::toolkit {

namespace {
DrawRecorder* g_recorder = nullptr;
}

DrawRecorder* recorder() { return g_recorder; }
void set_recorder(DrawRecorder* r) { g_recorder = r; }

std::vector<const DrawRecord*> DrawRecorder::of(RecordKind kind) const {
    std::vector<const DrawRecord*> out;
    for (const DrawRecord& r : records)
        if (r.kind == kind) out.push_back(&r);
    return out;
}

const DrawRecord* DrawRecorder::find_text(std::string_view text) const {
    for (const DrawRecord& r : records) {
        if ((r.kind == RecordKind::Label || r.kind == RecordKind::Text ||
             r.kind == RecordKind::Button || r.kind == RecordKind::CheckBox ||
             r.kind == RecordKind::Slider || r.kind == RecordKind::Combo) &&
            r.text == text)
            return &r;
    }
    return nullptr;
}

std::vector<std::string> DrawRecorder::texts() const {
    std::vector<std::string> out;
    for (const DrawRecord& r : records)
        if (r.kind == RecordKind::Label || r.kind == RecordKind::Text) out.push_back(r.text);
    return out;
}

}  // namespace vorix::ui::toolkit
