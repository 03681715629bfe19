/*
 * Looks the font up once, at construction, and keeps only the plain pointer.
 */
#include "game/board/FloatPointsFont.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

FloatPointsFont::FloatPointsFont() : font_(zelvo::plinth::skin()->font("root/float_points/font")) {}

}  // namespace zelvo::kandrel
