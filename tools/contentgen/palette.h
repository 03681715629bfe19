#pragma once
// The pack's one palette: a sunny meadow under light from the upper left.
#include "canvas.h"

namespace contentgen::palette {

inline const Rgba kInk = Hex(0x2B1E16);   // outlines and text shadow
inline const Rgba kWood = Hex(0x7A5234);  // frames
inline const Rgba kWoodLight = Hex(0xB5854F);
inline const Rgba kParchment = Hex(0xF3E3BE);  // panels
inline const Rgba kLeaf = Hex(0x4F8A3C);
inline const Rgba kLeafDark = Hex(0x2F5D2A);
inline const Rgba kMeadow = Hex(0x8DBE5A);
inline const Rgba kSky = Hex(0xA9D6EE);
inline const Rgba kGold = Hex(0xF2BE2E);
inline const Rgba kGoldDark = Hex(0xB7791C);
inline const Rgba kHeart = Hex(0xE0474C);
inline const Rgba kIce = Hex(0xCFEFFF);
inline const Rgba kWeb = Hex(0xF4F4F0);
inline const Rgba kSoil = Hex(0x6E4B2E);

// Direction the light comes from (towards the viewer's upper left), normalised.
constexpr float kLightX = -0.6f;
constexpr float kLightY = -0.8f;

// Flower kinds 1 .. 8: petal colour, heart colour.
inline const Rgba kPetal[8] = {Hex(0xE2443A), Hex(0xF28C28), Hex(0xF5D033), Hex(0xF7F4EC),
                               Hex(0x4FA7E8), Hex(0x9B5BD6), Hex(0xF27BB5), Hex(0x35C2B0)};
inline const Rgba kHeartOf[8] = {Hex(0x2B1E16), Hex(0x8A3B12), Hex(0xB7602A), Hex(0xF2BE2E),
                                 Hex(0xF7F4EC), Hex(0xF5D033), Hex(0xFFF1A8), Hex(0x1F5E66)};

}  // namespace contentgen::palette
