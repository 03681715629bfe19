#pragma once
#include <cstdint>

#include "game/board/CellType.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// One board cell, copied by value. Every constructed record draws a serial number from one
// process-wide counter; copies keep it, and flowers are drawn in ascending serial order.
class Cell {
public:
    Cell();
    explicit Cell(CellType type);

    CellType type() const { return type_; }
    void set_type(CellType type) { type_ = type; }
    int32_t state() const { return state_; }
    void set_state(int32_t state) { state_ = state; }
    int32_t overlay() const { return overlay_; }
    void set_overlay(int32_t overlay) { overlay_ = overlay; }
    int32_t flags() const { return flags_; }
    void set_flags(int32_t flags) { flags_ = flags; }
    bool has_flag(int32_t flag) const { return (flags_ & flag) != 0; }
    int32_t age() const { return age_; }
    void set_age(int32_t age) { age_ = age; }
    void add_age() { ++age_; }
    int32_t serial() const { return serial_; }
    bool highlighted() const { return highlighted_ != 0; }
    void set_highlighted(bool on) { highlighted_ = on ? 1 : 0; }

    // The stored form: version 0, type, state, age, overlay, flags. Serial and highlight are
    // not stored.
    void write(zelvo::io::OStream& out) const;
    // Reads into this record; a failed read leaves the fields it did not reach.
    void read(zelvo::io::IStream& in);

private:
    CellType type_;
    int32_t state_ = state_normal;
    int32_t overlay_ = overlay_none;
    int32_t flags_ = cell_present;
    int32_t age_ = 0;
    int32_t serial_;
    uint8_t highlighted_ = 0;
};

}  // namespace zelvo::kandrel
