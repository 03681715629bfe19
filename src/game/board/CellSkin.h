#pragma once
#include <map>
#include <memory>
#include <string>

#include <vector>

#include "engine/graphics/Image.h"
#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Point.h"
#include "game/board/Cell.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::kandrel {

// Every image and measure a level needs to draw its board. The images belong to the resource
// manager; the highlight images are made here on first use.
class CellSkin {
public:
    // Reads the images and measures of the flower set "root/cell_skin/<flowers_set>" and the
    // size set "root/cell_skin/<skin_size_set>" from the current skin; an image the skin lacks
    // raises the resource manager's exception.
    CellSkin(const std::string& flowers_set, const std::string& skin_size_set,
             zelvo::plinth::Point board_origin, zelvo::plinth::Point board_size);
    // Every image id the constructor reads for these sets, so start-up can tell a missing one.
    static std::vector<std::string> image_ids(const std::string& flowers_set,
                                              const std::string& skin_size_set);
    ~CellSkin();
    CellSkin(const CellSkin&) = delete;
    CellSkin& operator=(const CellSkin&) = delete;

    Plinth::Image* flower_image(int32_t kind, int32_t state) const;
    Plinth::Image* image_for_cell(const Cell& cell) const { return flower_image(cell.type(), cell.state()); }
    // 0 up, 1 down; anything else has none.
    Plinth::Image* selection_image(int direction) const;
    // 0 up, 1 down; anything else raises zelvo::Exception("Unknown selection dir").
    zelvo::plinth::Point selection_offset(int direction) const;
    Plinth::Image* mode_selection_image(int direction, const std::string& mode) const;
    Plinth::Image* weed_image() const { return weed_; }
    Plinth::Image* web_image() const { return web_; }
    Plinth::Image* ice_image() const { return ice_; }
    Plinth::Image* butterfly_image() const { return butterfly_; }

    zelvo::plinth::Point board_origin() const { return board_origin_; }
    zelvo::plinth::Point board_size() const { return board_size_; }
    zelvo::plinth::Point cell_size() const { return cell_size_; }
    zelvo::plinth::Point gap() const { return gap_; }
    int half_cell_width() const { return cell_size_.x / 2; }

    // The top-left corner of a cell relative to the board origin; odd rows are shifted right
    // by half a cell.
    zelvo::plinth::Point cell_position(int32_t col, int32_t row) const;
    // The centre of a cell's picture in window coordinates, board origin included.
    zelvo::plinth::Point cell_centre(int32_t col, int32_t row) const;

    // For ill and dead flowers a faint red or dark copy of the flower's shape, made once per
    // kind and state; none for normal flowers and kinds without an image.
    Plinth::Image* highlight_image(const Cell& cell) const;

private:
    // kind -> state -> image
    std::map<int32_t, std::map<int32_t, Plinth::Image*>> flowers_;
    Plinth::Image* selection_[2] = {nullptr, nullptr};
    zelvo::plinth::Point selection_offset_[2];
    // mode -> direction -> image
    std::map<std::string, std::map<int, Plinth::Image*>> mode_selection_;
    Plinth::Image* weed_ = nullptr;
    Plinth::Image* web_ = nullptr;
    Plinth::Image* ice_ = nullptr;
    Plinth::Image* butterfly_ = nullptr;
    zelvo::plinth::Point board_origin_;
    zelvo::plinth::Point board_size_;
    zelvo::plinth::Point cell_size_;
    zelvo::plinth::Point gap_;

    Plinth::Image* keep(const std::string& id);

    // The references that keep the skin's images loaded.
    std::vector<Plinth::SharedImageHandle> handles_;
    mutable std::map<int32_t, std::map<int32_t, std::unique_ptr<Plinth::MemoryImage>>> highlights_;
};

}  // namespace zelvo::kandrel
