/*
 * Builds the two hand cursors from pictures drawn as text, and registers the window classes. Each
 * picture becomes the two bit masks of a monochrome cursor. The hidden window and the cursors are
 * made only while their handles are empty, so a repeated call keeps those it has.
 */
#include <string>
#include <vector>

#include "engine/app/PlinthAppBase.h"

namespace Plinth {

namespace {
// '#' black, 'o' white, anything else transparent; rows are padded to 32 pixels.
const char* const kHand[] = {
    "",
    "",
    "",
    "",
    "          ##",
    "         #oo#",
    "         #oo#",
    "         #oo#",
    "         #oo#",
    "         #oo###",
    "         #oo#oo###",
    "         #oo#oo#oo##",
    "     ##  #oo#oo#oo#o#",
    "    #oo# #oooooooooo#",
    "    #ooo##oooooooooo#",
    "     #oooooooooooooo#",
    "      #ooooooooooooo#",
    "      #oooooooooooo#",
    "       #ooooooooooo#",
    "       #oooooooooo#",
    "        #ooooooooo#",
    "        #ooooooooo#",
    "        ###########",
};

// The dots between the fingers are transparent, just as spaces are.
const char* const kOpenHand[] = {
    "",
    "",
    "",
    "",
    "             ##  ##",
    "          ##.#oo##oo#",
    "         #oo##oo##oo#",
    "         #oo##oo##oo# ##",
    "         #oo##oo##oo##oo#",
    "          #oo#oo#oo##oo#",
    "     ##   #oooooooooooo#",
    "    #oo#  #ooooooooooo#",
    "    #ooo# #ooooooooooo#",
    "     #ooo#oooooooooooo#",
    "      #ooooooooooooooo#",
    "       #oooooooooooooo#",
    "        #ooooooooooooo#",
    "         #ooooooooooo#",
    "          #oooooooooo#",
    "          #oooooooooo#",
    "          ############",
};

// A screen pixel is ANDed with the first mask, then XORed with the second: 0 and 0 give black, 0
// and 1 white, 1 and 0 leave the screen as it is.
template <size_t N>
platform::CursorHandle MakeCursor(const char* const (&rows)[N], int hotX, int hotY) {
    // Four bytes a row, one bit a pixel. Starting all transparent covers short rows and the rows
    // below the picture.
    std::vector<uint8_t> andPlane(32 * 4, 0xFF);
    std::vector<uint8_t> xorPlane(32 * 4, 0x00);
    for (size_t y = 0; y < N && y < 32; ++y) {
        const std::string row = rows[y];
        for (size_t x = 0; x < row.size() && x < 32; ++x) {
            // The leftmost pixel is the highest bit: x 11, y 4 is byte 17, bit 0x10.
            const size_t byte = y * 4 + x / 8;
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
            if (row[x] == '#' || row[x] == 'o') andPlane[byte] &= static_cast<uint8_t>(~bit);
            if (row[x] == 'o') xorPlane[byte] |= bit;
        }
    }
    return platform::CreateMonochromeCursor(hotX, hotY, 32, 32, andPlane.data(), xorPlane.data());
}
}  // namespace

bool PlinthAppBase::InitWindowClassesAndCursors() {
    platform::RegisterWindowClass(
        {"MainWindow", platform::CS_DBLCLKS, &PlinthAppBase::WindowProcedure, "IDI_MAIN_ICON"});
    platform::RegisterWindowClass({"InvisWindow", 0, &PlinthAppBase::WindowProcedure, ""});
    if (!mInvisibleWindow) {
        mInvisibleWindow = platform::CreateAppWindow("InvisWindow", mTitle, 0, 0, 0, 0, 0, 0);
        platform::SetWindowUserData(mInvisibleWindow, this);
    }
    // The hot spot lies on the fingertip, in the picture's first drawn row.
    if (!mHandCursor) mHandCursor = MakeCursor(kHand, 11, 4);
    // Here the hot spot lies in the palm.
    if (!mOpenHandCursor) mOpenHandCursor = MakeCursor(kOpenHand, 15, 10);
    // Only the window decides the result; a cursor that could not be made does not fail the call.
    return mInvisibleWindow != 0;
}

}  // namespace Plinth
