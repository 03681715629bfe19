// The tutorial's board file over any bytes, read as the tutorial reads it; a grid that reads is
// written and read back to the same bytes.
#include <exception>

#include "fuzz/fuzz_target.h"
#include "game/board/CellGrid.h"
#include "zelvo/stream.h"

namespace {

// False when the file does not read as a whole grid.
bool ReadGrid(const std::string& path, zelvo::kandrel::CellGrid& grid) {
    try {
        zelvo::io::IFStream in(path);
        grid.read(in);
        return in.good();
    } catch (const std::exception&) {
        return false;
    }
}

std::string WriteGrid(const zelvo::kandrel::CellGrid& grid, const std::string& path) {
    zelvo::io::OFStream out(path);
    grid.write(out);
    out.close();
    return kandrel::fuzz::ReadFileBytes(path);
}

}  // namespace

KANDREL_FUZZ_TARGET(board) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".dat");
    zelvo::kandrel::CellGrid grid;
    if (!ReadGrid(path, grid)) return 0;
    const std::string written = kandrel::fuzz::ScratchFolder() + "/written.dat";
    const std::string first = WriteGrid(grid, written);
    zelvo::kandrel::CellGrid again;
    if (!ReadGrid(written, again)) kandrel::fuzz::PropertyFailed("a written board does not read back");
    if (WriteGrid(again, written) != first) kandrel::fuzz::PropertyFailed("a board changes when read back");
    return 0;
}
