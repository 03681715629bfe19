/*
 * Fetches the board's pictures and measures from the skin and turns grid positions into pixels.
 * The constructor loads images by ids built from a flower set and a size set, image_ids() lists
 * the same ids without loading, and keep() stores the handles behind the raw pointers the getters
 * return. highlight_image() makes tinted silhouettes of the flowers on first request and caches
 * them.
 */
#include "game/board/CellSkin.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "zelvo/failure.h"

namespace zelvo::kandrel {

namespace {
// Highlight pixels: at most half opaque in the flower means outside its shape.
constexpr uint32_t kShapeAlphaMin = 128;
constexpr uint32_t kDeadShade = 0x7F000000;  // black at alpha 127
constexpr uint32_t kIllRed = 0x00FF0000;

constexpr const char* kGrassId = "root/cell_skin/cell_type_grass";
// The images of a size set, below its key.
constexpr const char* kSelectionUp = "/selection_up";
constexpr const char* kSelectionDown = "/selection_down";
constexpr const char* kWeed = "/weed";
constexpr const char* kWeb = "/web";
constexpr const char* kIce = "/ice";
constexpr const char* kButterfly = "/butterfly";
constexpr const char* kCutSelectionUp = "/cut/selection_up";
constexpr const char* kCutSelectionDown = "/cut/selection_down";
constexpr const char* kSizeSetImages[] = {kSelectionUp, kSelectionDown, kWeed,           kWeb,
                                          kIce,         kButterfly,     kCutSelectionUp, kCutSelectionDown};

std::string set_key(const std::string& set) { return "root/cell_skin/" + set; }

// Kinds count from 0 but the ids from 1: kind 0 with state 1 ends in "/cell_type_1/ill". The state
// indexes the table directly, so it must be 0 to 2.
std::string flower_id(const std::string& flowers_set, int32_t kind, int32_t state) {
    static const char* const kStates[] = {"normal", "ill", "dead"};
    return set_key(flowers_set) + "/cell_type_" + std::to_string(kind + 1) + "/" + kStates[state];
}

// For maps with pointer values. Unlike operator[], find() adds no entry for a missing key and
// works on a const map.
template <class Map>
auto find_or_null(const Map& map, const typename Map::key_type& key) -> decltype(map.begin()->second) {
    const auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}
}  // namespace

// Has to match what the constructor loads: an image added there needs its id here too.
std::vector<std::string> CellSkin::image_ids(const std::string& flowers_set,
                                             const std::string& skin_size_set) {
    std::vector<std::string> ids;
    for (int32_t kind = 0; kind < kFlowerKinds; ++kind) {
        for (int32_t state = state_normal; state <= state_dead; ++state)
            ids.push_back(flower_id(flowers_set, kind, state));
    }
    ids.push_back(kGrassId);
    for (const char* image : kSizeSetImages) ids.push_back(set_key(skin_size_set) + image);
    return ids;
}

CellSkin::CellSkin(const std::string& flowers_set, const std::string& skin_size_set,
                   zelvo::plinth::Point board_origin, zelvo::plinth::Point board_size)
    : board_origin_(board_origin), board_size_(board_size) {
    for (int32_t kind = 0; kind < kFlowerKinds; ++kind) {
        for (int32_t state = state_normal; state <= state_dead; ++state)
            flowers_[kind][state] = keep(flower_id(flowers_set, kind, state));
    }
    // Grass has a single picture, stored under the normal state.
    flowers_[cell_grass][state_normal] = keep(kGrassId);
    const std::string sizes = set_key(skin_size_set);
    const zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    // One key gives two measures: its dimensions are the cell's size, its offset the gap between
    // neighbours.
    cell_size_ = skin.dimensions(sizes + "/cell");
    gap_ = skin.offset(sizes + "/cell");
    selection_[0] = keep(sizes + kSelectionUp);
    selection_[1] = keep(sizes + kSelectionDown);
    selection_offset_[0] = skin.offset(sizes + kSelectionUp);
    selection_offset_[1] = skin.offset(sizes + kSelectionDown);
    weed_ = keep(sizes + kWeed);
    web_ = keep(sizes + kWeb);
    ice_ = keep(sizes + kIce);
    butterfly_ = keep(sizes + kButterfly);
    mode_selection_["cut"][0] = keep(sizes + kCutSelectionUp);
    mode_selection_["cut"][1] = keep(sizes + kCutSelectionDown);
}

// Needs a loaded skin. The raw pointer returned relies on the handle stored here, so handles_ must
// keep it as long as the picture is in use.
Plinth::Image* CellSkin::keep(const std::string& id) {
    handles_.push_back(zelvo::plinth::skin()->image(id));
    return handles_.back().GetImage();
}
CellSkin::~CellSkin() = default;

Plinth::Image* CellSkin::flower_image(int32_t kind, int32_t state) const {
    const auto found = flowers_.find(kind);
    if (found == flowers_.end()) return nullptr;
    return find_or_null(found->second, state);
}

Plinth::Image* CellSkin::selection_image(int direction) const {
    return direction == 0 || direction == 1 ? selection_[direction] : nullptr;
}

zelvo::plinth::Point CellSkin::selection_offset(int direction) const {
    // A point has no null value to return, so a wrong direction throws here, while
    // selection_image() answers it with null.
    if (direction != 0 && direction != 1) zelvo::throw_exception("Unknown selection dir");
    return selection_offset_[direction];
}

Plinth::Image* CellSkin::mode_selection_image(int direction, const std::string& mode) const {
    const auto found = mode_selection_.find(mode);
    if (found == mode_selection_.end()) return nullptr;
    return find_or_null(found->second, direction);
}

// Relative to the board's origin. Odd rows shift right by half a cell, gap not counted: with cells
// of 40 by 36 and a gap of 2 by 4, (1, 1) lies at x = 1 * 42 + 20 = 62, y = 1 * 40 = 40.
zelvo::plinth::Point CellSkin::cell_position(int32_t col, int32_t row) const {
    const int w = cell_size_.x;
    return {col * (w + gap_.x) + ((row & 1) != 0 ? w / 2 : 0), row * (cell_size_.y + gap_.y)};
}

// Adds the board's origin and half a cell: for a cell of 40 by 36 at (62, 40) and an origin of
// (100, 50), the centre is (182, 108).
zelvo::plinth::Point CellSkin::cell_centre(int32_t col, int32_t row) const {
    const zelvo::plinth::Point at = cell_position(col, row);
    return {board_origin_.x + at.x + cell_size_.x / 2, board_origin_.y + at.y + cell_size_.y / 2};
}

Plinth::Image* CellSkin::highlight_image(const Cell& cell) const {
    const int32_t state = cell.state();
    if (state == state_normal) return nullptr;
    // The lookup creates an empty slot for a new type and state. It is filled only at the end, so
    // a call that finds no flower leaves it empty and the next call tries again.
    auto& slot = highlights_[cell.type()][state];
    if (slot) return slot.get();
    Plinth::Image* flower = image_for_cell(cell);
    if (!flower) return nullptr;
    auto image = std::make_unique<Plinth::MemoryImage>();
    image->Allocate(flower->GetWidth(), flower->GetHeight());
    // Pixels the flower does not cover must start transparent to count as outside its shape.
    image->ClearPixels();
    {
        // The block ends the drawing object's life before the pixels are read.
        Plinth::Graphics graphics(image.get());
        graphics.DrawImageAt(flower, 0, 0);
    }
    uint32_t* pixels = image->GetPixels();
    const size_t count = static_cast<size_t>(image->GetWidth()) * static_cast<size_t>(image->GetHeight());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t alpha = pixels[i] >> 24;
        if (alpha < kShapeAlphaMin) {
            pixels[i] = 0;
        } else if (state == state_ill) {
            // Keeps a third of the flower's alpha over pure red: 255 becomes 85 and 128 becomes
            // 42. Dead flowers get one flat shade instead, whatever their alpha.
            pixels[i] = ((alpha / 3) << 24) | kIllRed;
        } else {
            pixels[i] = kDeadShade;
        }
    }
    // The pixels were written through a raw pointer, so the image has to be told of the change.
    image->NotePixelsChanged();
    slot = std::move(image);
    return slot.get();
}

}  // namespace zelvo::kandrel
