/*
 * Draws pictures in code from a list of words: the first word picks a recipe from a table and the
 * rest are its arguments, with the animation cel passed alongside. DrawArt looks the recipe up and
 * hands it the canvas, and the recipe calls one drawing function. These build shapes as distance
 * functions, negative inside, and fill them back to front, so the order of the fills decides what
 * covers what. Most measures are shares of the canvas size; the cursor, the selection and the
 * balloon's corners count in pixels. Flower, Panel, Icon and Portrait are also used by other
 * drawings, the first two on canvases of their own that are then copied in.
 */
#include "art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

#include "glyphs.h"
#include "palette.h"

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265358979f;
// The backgrounds' hills: a long wave and a short ripple, each as a share of the height.
constexpr float kHillWave = 0.04f;
constexpr float kHillRipple = 0.015f;
using namespace palette;

// Word 0 is the recipe's name, so arguments start at 1. The fallback covers only a missing word:
// one that is present but empty comes back empty.
std::string Word(const ArtRequest& r, size_t i, const std::string& fallback = "") {
    return i < r.words.size() ? r.words[i] : fallback;
}
// A missing and an empty word both give the fallback. Text that is no number gives 0 through atoi,
// not the fallback.
int Number(const ArtRequest& r, size_t i, int fallback = 0) {
    const std::string w = Word(r, i);
    return w.empty() ? fallback : std::atoi(w.c_str());
}

// Lit from the upper left: brighter toward the light within a round body of radius R at (cx, cy).
Paint Dome(const Rgba& base, float cx, float cy, float radius, float strength = 0.35f) {
    // Captures by value, because the paint is used after Dome has returned and its parameters are
    // gone.
    return [=](float x, float y) {
        const float nx = (x - cx) / radius, ny = (y - cy) / radius;
        const float lit = -(nx * kLightX + ny * kLightY);
        // The clamp matters for points outside the radius, where the offset grows without limit
        // and would push the shade to plain black or white.
        return Shade(base, std::clamp(lit * strength, -0.5f, 0.6f));
    };
}

// A filled shape with a darker rim and a soft top-left highlight.
void Body(Canvas& c, const Sdf& shape, const Rgba& base, float cx, float cy, float radius) {
    // The whole shape goes down dark first. Adding 1.2 to the distance then moves the edge inward,
    // so the lit fill leaves a dark rim about 1.2 pixels wide. Swapping the two fills would hide
    // the light one.
    c.Fill(shape, Shade(base, -0.45f));
    c.Fill([&](float x, float y) { return shape(x, y) + 1.2f; }, Dome(base, cx, cy, radius));
}

// --- flowers -------------------------------------------------------------------------------

struct FlowerForm {
    // The step between neighbours is a full turn divided by this, so it must not be zero. Above 10
    // the flower also gets a larger heart.
    int petals;
    float length;  // of the free radius
    float width;   // of the free radius
    // Shapes the petal's outline: the round kinds use 0, the sharply pointed ones 1.
    float point;
    float turn;  // start angle
    int rings;   // a second, inner ring of petals
};

// Shapes differ by petal count and outline, so kinds stay apart without colour.
const FlowerForm kForms[8] = {
    {5, 0.62f, 0.62f, 0.0f, 0.0f, 1},    // 1 poppy: five round petals
    {8, 0.70f, 0.30f, 1.0f, 0.2f, 1},    // 2 marigold: eight pointed petals
    {4, 0.66f, 0.70f, 0.1f, 0.785f, 1},  // 3 primrose: four broad petals, a diagonal cross
    {14, 0.70f, 0.16f, 0.4f, 0.0f, 1},   // 4 daisy: many thin petals
    {6, 0.72f, 0.40f, 1.0f, 0.0f, 1},    // 5 lily star: six pointed petals
    {3, 0.66f, 0.86f, 0.0f, 0.0f, 1},    // 6 violet: three wide petals
    {10, 0.50f, 0.38f, 0.0f, 0.0f, 2},   // 7 rose: two rings of small round petals
    {4, 0.74f, 0.34f, 1.0f, 0.0f, 1},    // 8 cross star: four long pointed petals, upright
};

// Kinds count from 1 and wrap by the mask: kind 9 gives (9 - 1) & 7 = 0, the poppy again, and kind
// 0 gives -1 & 7 = 7, the cross star. A state other than "ill" or "dead" draws a healthy flower.
void Flower(Canvas& c, int kind, const std::string& state) {
    const float w = float(c.width()), h = float(c.height());
    const float cx = w / 2, cy = h / 2;
    // On a 100 by 100 canvas this is 42, which leaves 8 pixels free on each side. All later
    // lengths are shares of it, so shrinking it for an ill or dead flower shrinks the whole bloom.
    float radius = std::min(w, h) * 0.42f;
    const FlowerForm& f = kForms[(kind - 1) & 7];
    Rgba petal = kPetal[(kind - 1) & 7];
    Rgba heart = kHeartOf[(kind - 1) & 7];
    // Zero keeps the petals evenly spread; larger values bend them down and shorten the lower
    // ones.
    float droop = 0.0f;
    if (state == "ill") {
        // Ill flowers pale and yellow and hang their petals.
        petal = Mix(Grey(petal, 0.45f), Hex(0xB9A640), 0.35f);
        heart = Mix(heart, Hex(0x6B5A2A), 0.5f);
        radius *= 0.92f;
        droop = 0.25f;
    } else if (state == "dead") {
        petal = Mix(Grey(petal, 0.9f), Hex(0x5E4A3A), 0.6f);
        heart = Hex(0x3A2D24);
        radius *= 0.8f;
        droop = 0.55f;
    }
    // Leaves peek out below the bloom.
    const Rgba leaf = state == "dead" ? Hex(0x5A4B35) : state == "ill" ? Hex(0x8A8A3C) : kLeaf;
    // With y growing downward, pi / 2 points straight down, so the two leaves spread 0.9 radians
    // to either side of that. They are drawn before the petals, which cover their inner ends.
    for (int side : {-1, 1}) {
        const Sdf l = Petal(cx, cy + radius * 0.2f, kPi / 2 + side * 0.9f, radius * 0.3f, radius * 0.75f,
                            radius * 0.38f, 0.8f);
        Body(c, l, leaf, cx, cy, radius);
    }
    for (int ring = 0; ring < f.rings; ++ring) {
        // The inner ring is smaller, a little darker and turned by half a petal step, so its
        // petals fill the gaps of the outer one. For the rose the step is 2 pi / 10 = 0.628 and
        // the turn 0.314.
        const float scale = ring == 0 ? 1.0f : 0.62f;
        const float turn = f.turn + (ring ? kPi / f.petals : 0);
        const Rgba col = ring ? Shade(petal, -0.12f) : petal;
        for (int i = 0; i < f.petals; ++i) {
            // Subtracting pi / 2 makes the first petal point up. The sag below then follows the
            // cosine: an ill petal pointing right (a = 0) turns by 0.25 * 0.6 = 0.15 toward the
            // bottom, one pointing left turns by -0.15, also toward the bottom, and upright ones
            // stay.
            float a = turn - kPi / 2 + 2 * kPi * i / f.petals;
            // Drooping petals sag toward the bottom.
            a += droop * std::cos(a) * 0.6f;
            // Uses the angle after the sag. A dead petal pointing down (sine 1) keeps 1 - 0.55 *
            // 0.3 = 0.835 of its length, while one pointing up (sine -1) keeps all of it.
            const float len = radius * f.length * scale * (1 - droop * 0.3f * (1 + std::sin(a)) / 2);
            const Sdf p = Petal(cx, cy, a, radius * 0.28f * scale, len, radius * f.width * scale, f.point);
            Body(c, p, col, cx, cy, radius);
        }
    }
    // Of the eight forms only the daisy, with 14 petals, has more than 10 and takes the larger
    // heart. The heart comes after the petals to cover the place where they meet.
    const float hr = radius * (f.petals > 10 ? 0.30f : 0.24f);
    Body(c, Circle(cx, cy, hr), heart, cx, cy, hr * 1.5f);
    if (state == "ill")
        for (int i = 0; i < 3; ++i) {
            // Steps of 2.1 radians are close to a third of a turn, so the three spots at 1.1, 3.2
            // and 5.3 lie evenly around the heart.
            const float a = 1.1f + i * 2.1f;
            c.Fill(
                Circle(cx + std::cos(a) * radius * 0.55f, cy + std::sin(a) * radius * 0.55f, radius * 0.09f),
                Hex(0x6E5B24, 0.8f));
        }
    // Comes last, so the crack runs over petals and heart alike.
    if (state == "dead") {
        // A wilted flower is crossed by a dark crack so it reads without colour too.
        c.Fill(Segment(cx - radius * 0.6f, cy - radius * 0.5f, cx + radius * 0.6f, cy + radius * 0.5f, 2.0f),
               Hex(0x2B1E16, 0.55f));
    }
}

// --- board pieces ----------------------------------------------------------------------------

void Grass(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    for (int i = 0; i < 11; ++i) {
        // The eleven blades stand from 0.18 to 0.82 of the width. The noise below is read at
        // points that depend on i alone, so the tuft keeps its arrangement at other sizes; only
        // the lean and the blades' thickness are in pixels.
        const float x = w * (0.18f + 0.64f * i / 10.0f);
        const float lean = (Noise(i * 1.7f, 0, 3) - 0.5f) * 10;
        const float top = h * (0.18f + 0.25f * Noise(i * 2.3f, 1, 5));
        Body(c, Segment(x, h * 0.82f, x + lean, top, 3.5f), i % 2 ? kLeaf : kMeadow, w / 2, h / 2, w / 2);
    }
}

void Weed(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Rgba vine = Hex(0x3D5B22, 0.95f);
    // Each of the three vines runs through nine sampled points joined by eight straight pieces.
    // The middle one is mirrored top to bottom, so the vines cross instead of running side by
    // side.
    for (int i = 0; i < 3; ++i) {
        const float a = i * 1.3f;
        std::vector<std::pair<float, float>> pts;
        for (int s = 0; s <= 8; ++s) {
            const float t = s / 8.0f;
            pts.emplace_back(w * (0.1f + 0.8f * t),
                             h * 0.5f + std::sin(t * 6 + a) * h * 0.3f * (i % 2 ? 1 : -1));
        }
        for (size_t s = 1; s < pts.size(); ++s)
            c.Fill(Segment(pts[s - 1].first, pts[s - 1].second, pts[s].first, pts[s].second, 3.0f), vine);
        // Leaves grow from points 1, 3, 5 and 7, after the whole vine is drawn, so they lie on top
        // of it.
        for (size_t s = 1; s < pts.size(); s += 2)
            Body(c, Petal(pts[s].first, pts[s].second, (s % 4 ? -1.2f : 1.9f) + a * 0.1f, 0, 9, 6, 0.9f),
                 Hex(0x6E9A34), pts[s].first, pts[s].second, 8);
    }
}

void Web(Canvas& c) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2, cy = h / 2;
    const Rgba silk = Hex(0xFFFFFF, 0.85f);
    const float r = std::min(w, h) * 0.48f;
    // Eight spokes, an eighth of a turn apart. The 0.2 keeps them off the exact horizontal and
    // vertical, and the rings below must use the same offset or their corners would miss the
    // spokes.
    for (int i = 0; i < 8; ++i) {
        const float a = i * kPi / 4 + 0.2f;
        c.Fill(Segment(cx, cy, cx + std::cos(a) * r, cy + std::sin(a) * r, 1.2f), silk);
    }
    for (int ring = 1; ring <= 3; ++ring) {
        // Dividing by 3.2 and not 3 puts the outermost ring at 3 / 3.2 = 0.94 of the spokes, whose
        // ends stick out beyond it.
        const float rr = r * ring / 3.2f;
        for (int i = 0; i < 8; ++i) {
            const float a0 = i * kPi / 4 + 0.2f, a1 = a0 + kPi / 4;
            c.Fill(Segment(cx + std::cos(a0) * rr, cy + std::sin(a0) * rr, cx + std::cos(a1) * rr,
                           cy + std::sin(a1) * rr, 1.1f),
                   silk);
        }
    }
}

void Ice(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Sdf hex = Hexagon(0, 0, w, h, 2.5f);
    // The blend runs along the diagonal, 0 at the upper left corner and 1 at the lower right. Both
    // colours are partly transparent, so what lies under the ice still shows.
    c.Fill(hex, [&](float x, float y) {
        return Mix(Hex(0xE9F8FF, 0.55f), Hex(0x9FD3F0, 0.6f), (x + y) / (w + h));
    });
    // The bright edge and the two glints follow the translucent fill, which would dull them if it
    // came later.
    c.Fill(Ring(hex, 1.6f), Hex(0xFFFFFF, 0.9f));
    c.Fill(Segment(w * 0.28f, h * 0.3f, w * 0.45f, h * 0.18f, 2.2f), Hex(0xFFFFFF, 0.9f));
    c.Fill(Segment(w * 0.62f, h * 0.72f, w * 0.75f, h * 0.6f, 1.6f), Hex(0xFFFFFF, 0.7f));
}

// The flap runs from 0, wings folded, to 1, wings spread.
void Butterfly(Canvas& c, float flap) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2, cy = h / 2;
    const float s = std::min(w, h) * 0.5f;
    // Keeps the wings between 0.55 and 1 of their full spread, so they never fold away. Only
    // sideways measures are multiplied by it: the wings get narrower but keep their height, which
    // reads as a beat seen from above.
    const float open = 0.55f + 0.45f * flap;
    for (int side : {-1, 1}) {
        const Sdf top =
            Ellipse(cx + side * s * 0.42f * open, cy - s * 0.22f, s * 0.42f * open, s * 0.34f, side * 0.5f);
        const Sdf low =
            Ellipse(cx + side * s * 0.3f * open, cy + s * 0.28f, s * 0.28f * open, s * 0.24f, -side * 0.4f);
        Body(c, top, Hex(0xF29A2E), cx, cy, s);
        Body(c, low, Hex(0xE8663A), cx, cy, s);
        c.Fill(Circle(cx + side * s * 0.5f * open, cy - s * 0.25f, s * 0.1f), kParchment);
    }
    // Drawn after the wings to cover their inner ends. The feelers start at 0.4 of s, just inside
    // the body's top at 0.42, so no gap shows.
    Body(c, Ellipse(cx, cy, s * 0.08f, s * 0.42f, 0), kInk, cx, cy, s);
    c.Fill(Segment(cx, cy - s * 0.4f, cx - s * 0.2f, cy - s * 0.7f, 1.2f), kInk);
    c.Fill(Segment(cx, cy - s * 0.4f, cx + s * 0.2f, cy - s * 0.7f, 1.2f), kInk);
}

// The selection draws a glowing triangle through the three cell centres; the triangle's
// centroid is the centre of the picture.
void Selection(Canvas& c, bool down, bool cut) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2, cy = h / 2;
    // Turns the triangle over. The corners' heights are -15, -15 and +30 times this, which add up
    // to zero, so the centroid stays in the middle either way.
    const float dy = down ? 1.0f : -1.0f;
    // These are pixels, not shares of the canvas. With the corner dots of radius 4 the drawing
    // spans 2 * (25 + 4) = 58 pixels across and reaches 34 from the centre up or down, so the
    // picture must be at least 58 by 68.
    std::vector<std::pair<float, float>> tri = {
        {cx - 25, cy - dy * 15}, {cx + 25, cy - dy * 15}, {cx, cy + dy * 30}};
    const Sdf t = Polygon(tri);
    const Rgba glow = cut ? Hex(0xFF5A3C) : Hex(0xFFF4B0);
    // The glow is a wide faint band with a narrow, nearly solid one over it. The triangle's inside
    // stays unfilled, so the cells under the selection remain visible.
    c.Fill(Ring(t, 7), Rgba{glow.r, glow.g, glow.b, 0.35f});
    c.Fill(Ring(t, 3), Rgba{glow.r, glow.g, glow.b, 0.95f});
    for (const auto& [x, y] : tri) c.Fill(Circle(x, y, 4), glow);
    if (cut) {
        // Scissors mark the cut bonus.
        c.Fill(Segment(cx - 8, cy - 8, cx + 8, cy + 8, 2.5f), kInk);
        c.Fill(Segment(cx + 8, cy - 8, cx - 8, cy + 8, 2.5f), kInk);
        c.Fill(Ring(Circle(cx - 9, cy + 9, 3.5f), 2), kInk);
        c.Fill(Ring(Circle(cx + 9, cy + 9, 3.5f), 2), kInk);
    }
}

// The hexagonal hole of the board: a rim with its shadow (drawn 5 pixels larger on every side).
void HexRim(Canvas& c, int variant) {
    const float w = float(c.width()), h = float(c.height());
    // The shadow sits lower and further right than the wooden rim drawn over it, so it peeks out
    // at the bottom and right.
    const Sdf outer = Hexagon(1, 2, w - 1, h, 0);
    c.Fill(outer, Rgba{0.1f, 0.07f, 0.04f, 0.35f});
    // Each variant is 0.05 lighter than the one before: 0 gives -0.1 and 2 gives the plain wood
    // colour.
    c.Fill(Hexagon(2, 1, w - 3, h - 3, 0), Shade(kWood, -0.1f + 0.05f * variant));
}

void HexCentre(Canvas& c, int variant) {
    const float w = float(c.width()), h = float(c.height());
    const Sdf hex = Hexagon(0, 0, w, h, 1.5f);
    c.Fill(hex, [&](float x, float y) {
        // The variant only changes the noise seed, so the cells share colours and light but not
        // their mottling.
        const float n = Noise(x * 0.25f, y * 0.25f, 17 + variant);
        Rgba base = Mix(Hex(0xB9D88A), Hex(0x9CC46E), n);
        // Adds 0.12 at the upper left corner, nothing on the middle diagonal and -0.12 at the
        // lower right, in keeping with the light on the other pieces.
        return Shade(base, 0.12f * (1 - (x + y) / (w + h) * 2));
    });
    c.Fill(Ring(hex, 1.0f), Rgba{1, 1, 1, 0.25f});
}

// --- panels, buttons, screens ------------------------------------------------------------------

void Panel(Canvas& c, const std::string& tone) {
    const float w = float(c.width()), h = float(c.height());
    // Small panels scale their corner and border down. At 40 pixels high the corner is min(14, 10)
    // = 10, the border min(6, 6.7) = 6 and the inner corner 10 - 6 = 4; the inner corner never
    // drops below 2.
    const float r = std::min(14.0f, std::min(w, h) / 4);
    const Sdf outer = RoundRect(1, 1, w - 1, h - 1, r);
    const float border = std::min(6.0f, std::min(w, h) / 6);
    const Sdf inner = RoundRect(border, border, w - border, h - border, std::max(2.0f, r - border));
    // A clear panel is a frame alone, for pictures that show what lies under them.
    c.Fill(tone == "clear" ? Subtract(outer, inner) : outer,
           Dome(kWood, w / 2, h / 2, std::max(w, h) / 2, 0.2f));
    // Tones other than "dark" and "clear", the empty one included, give parchment. The clear
    // tone's zero alpha serves as the mark that skips the inner fill below.
    const Rgba fill = tone == "dark"    ? Hex(0x3C5A36, 0.92f)
                      : tone == "clear" ? Hex(0xF3E3BE, 0.0f)
                                        : kParchment;
    // Centring the noise on zero lets the grain both lighten and darken the fill, so its average
    // colour stays about the same.
    if (fill.a > 0)
        c.Fill(inner,
               [&](float x, float y) { return Shade(fill, 0.06f * (Noise(x * 0.1f, y * 0.1f, 9) - 0.5f)); });
    c.Fill(Ring(outer, 1.5f), Shade(kWood, -0.5f));
    c.Fill(Ring(inner, 1.2f), Shade(kWoodLight, 0.2f));
}

// Declared ahead because Button puts an icon on its face and Icon is defined further down.
void Icon(Canvas& c, const std::string& name, float cx, float cy, float s);

// A face with no branch of its own, such as "normal", keeps the plain leaf colour.
void Button(Canvas& c, const std::string& face, const std::string& icon) {
    const float w = float(c.width()), h = float(c.height());
    Rgba base = kLeaf;
    if (face == "active") base = Shade(kLeaf, 0.2f);
    if (face == "selected") base = Shade(kLeaf, -0.2f);
    if (face == "disabled") base = Grey(kLeaf, 0.8f);
    // The pressed look comes from a body one pixel smaller on each side together with the darker
    // colour. The rim below uses the same shape and moves with it.
    const float inset = face == "selected" ? 2.0f : 1.0f;
    const Sdf body = RoundRect(inset, inset, w - inset, h - inset, std::min(w, h) * 0.3f);
    Body(c, body, base, w / 2, h / 2, std::max(w, h) / 2);
    c.Fill(Ring(body, 1.5f), Shade(kGold, face == "active" ? 0.2f : -0.3f));
    // The size passed is the icon's half extent, so 0.36 of the shorter side fills about 72
    // percent of it. A name Icon does not know leaves the button blank.
    if (!icon.empty()) Icon(c, icon, w / 2, h / 2, std::min(w, h) * 0.36f);
}

void Check(Canvas& c, const std::string& face, bool checked) {
    const float w = float(c.width()), h = float(c.height());
    Rgba box = kParchment;
    if (face == "active") box = Shade(box, 0.3f);
    if (face == "selected") box = Shade(box, -0.15f);
    if (face == "disabled") box = Grey(box, 0.8f);
    const Sdf b = RoundRect(2, 2, w - 2, h - 2, 4);
    Body(c, b, box, w / 2, h / 2, w / 2);
    c.Fill(Ring(b, 2), kWood);
    // The tick's two strokes share the point (0.45 w, 0.72 h); move it in both or the tick comes
    // apart.
    if (checked) {
        c.Fill(Segment(w * 0.25f, h * 0.5f, w * 0.45f, h * 0.72f, 4), kLeafDark);
        c.Fill(Segment(w * 0.45f, h * 0.72f, w * 0.78f, h * 0.25f, 4), kLeafDark);
    }
}

// Scenery standing on the horizon line: what tells the places apart.
void Tree(Canvas& c, float x, float base, float size, bool fruit) {
    // The box must hold the whole tree or its crown gets a flat edge: the crown's top is at 1.5 +
    // 0.8 = 2.3 sizes above the base, under the 2.4 allowed here. The extra 2 pixels make up for
    // int() cutting off fractions.
    c.Clip(int(x - size), int(base - size * 2.4f), int(x + size) + 2, int(base) + 2);
    c.Fill(RoundRect(x - size * 0.12f, base - size * 1.2f, x + size * 0.12f, base, 2), kSoil);
    Body(c, Circle(x, base - size * 1.5f, size * 0.8f), kLeaf, x, base - size * 1.5f, size);
    if (fruit)
        for (int i = 0; i < 5; ++i)
            c.Fill(Circle(x + std::cos(i * 1.3f) * size * 0.5f,
                          base - size * 1.5f + std::sin(i * 1.3f) * size * 0.45f, size * 0.1f),
                   kHeart);
    // Without this the next thing drawn would be cut to this tree's box.
    c.Unclip();
}

void Fir(Canvas& c, float x, float base, float size) {
    c.Clip(int(x - size), int(base - size * 2.2f), int(x + size) + 2, int(base) + 2);
    // Three tiers from the top down, each lower and wider than the last: the tips are at 2.0, 1.5
    // and 1.0 sizes above the base and the half widths are 0.5, 0.62 and 0.74. Each covers the
    // foot of the one above. The clip box has to cover the highest tip and the widest tier.
    for (int k = 0; k < 3; ++k) {
        const float top = base - size * (2.0f - k * 0.5f), low = base - size * (0.9f - k * 0.35f);
        Body(c,
             Polygon({{x, top}, {x + size * (0.5f + k * 0.12f), low}, {x - size * (0.5f + k * 0.12f), low}}),
             kLeafDark, x, base - size, size);
    }
    c.Unclip();
}

// Everything is placed from the horizon that Background works out, so the scenery has to be drawn
// after the sky and ground. A name without a branch adds nothing and leaves the plain landscape.
void Scenery(Canvas& c, const std::string& name, float horizon) {
    const float w = float(c.width()), h = float(c.height());
    const float unit = h / 12;  // scenery scales with the picture
    if (name == "orchard") {
        // Seven trees from 0.08 to 0.92 of the width. Every second one stands half a unit lower,
        // which breaks up the row.
        for (int i = 0; i < 7; ++i)
            Tree(c, w * (0.08f + 0.14f * i), horizon + unit * (0.6f + (i % 2) * 0.5f), unit * 0.9f, true);
    } else if (name == "forest") {
        // The bases repeat over three depths and the sizes over two, so the pattern returns only
        // after six trees. The last stands at 0.03 + 0.065 * 15 = 1.005 of the width, half out of
        // the picture, as if the forest went on.
        for (int i = 0; i < 16; ++i)
            Fir(c, w * (0.03f + 0.065f * i), horizon + unit * (0.3f + (i % 3) * 0.3f),
                unit * (1.1f + (i % 2) * 0.3f));
    } else if (name == "riverside" || name == "lake") {
        const bool lake = name == "lake";
        // The lake is an ellipse within the ground. The river widens toward the viewer, from a
        // tenth of the width at the horizon to 0.35 of it at the bottom edge.
        const Sdf water =
            lake ? Ellipse(w * 0.5f, horizon + (h - horizon) * 0.45f, w * 0.42f, (h - horizon) * 0.28f, 0)
                 : Polygon({{w * 0.35f, horizon}, {w * 0.45f, horizon}, {w * 0.8f, h}, {w * 0.45f, h}});
        c.Fill(water, [&](float, float y) {
            return Mix(Hex(0x9FD0EA), Hex(0x4F93C4), (y - horizon) / (h - horizon));
        });
        c.Fill(Ring(water, 2), Hex(0xE8D49A, 0.8f));
        for (int i = 0; i < 6; ++i) {
            const float x = w * (0.3f + 0.08f * i), y = horizon + (h - horizon) * (0.3f + 0.06f * (i % 3));
            // The same six ripple places serve lake and river. A ripple is drawn only if its
            // middle lies well inside the water, as the distance is negative there; otherwise it
            // would float on the grass.
            if (water(x, y) < -4)
                c.Fill(Segment(x - unit * 0.4f, y, x + unit * 0.4f, y, 1.5f), Rgba{1, 1, 1, 0.6f});
        }
    } else if (name == "mill" || name == "old_mill") {
        const float x = w * 0.72f, base = horizon + unit * 0.8f;
        // The tower narrows from 1.8 units at the foot to 1.1 at the top; the roof starts a little
        // below that top so that no seam shows.
        Body(c,
             Polygon({{x - unit * 0.9f, base},
                      {x + unit * 0.9f, base},
                      {x + unit * 0.55f, base - unit * 3.2f},
                      {x - unit * 0.55f, base - unit * 3.2f}}),
             kParchment, x, base - unit * 2, unit * 2);
        c.Fill(Polygon({{x - unit * 0.8f, base - unit * 3.1f},
                        {x + unit * 0.8f, base - unit * 3.1f},
                        {x, base - unit * 4}}),
               kWood);
        // Four sails a quarter turn apart around the tower's top. The 0.4 tilts the cross so that
        // it does not look like a plus sign.
        for (int i = 0; i < 4; ++i) {
            const float a = 0.4f + i * kPi / 2;
            c.Fill(Segment(x, base - unit * 3.2f, x + std::cos(a) * unit * 2.4f,
                           base - unit * 3.2f + std::sin(a) * unit * 2.4f, unit * 0.35f),
                   Shade(kWood, 0.1f));
        }
        c.Fill(RoundRect(x - unit * 0.25f, base - unit * 0.9f, x + unit * 0.25f, base, 3), kWood);
    } else if (name == "hills" || name == "misty_hills") {
        // Ridges go from the farthest to the nearest. Each shape is negative wherever y lies below
        // its wavy line, so it fills everything down to the picture's bottom, and the next ridge
        // covers its lower part. The share of pale haze falls from 0.55 through 0.35 to 0.15 as
        // they come closer.
        for (int k = 0; k < 3; ++k) {
            const float top = horizon - unit * (1.5f - k * 0.6f);
            c.Fill([&](float x, float y) { return top + std::sin(x / w * (4 + k) + k) * unit * 0.8f - y; },
                   Mix(Shade(kMeadow, -0.1f * k), Hex(0xDDE8EE), 0.55f - k * 0.2f));
        }
    } else if (name == "castle" || name == "castle_garden") {
        const float base = horizon + unit * 0.4f, x0 = w * 0.3f, x1 = w * 0.7f;
        const Rgba stone = Hex(0xC9BFAE);
        // The wall comes first, 2.2 units high, so that the 3.6 unit towers at its ends and middle
        // stand in front of it. The gate is drawn last because it lies on the middle tower.
        Body(c, RoundRect(x0, base - unit * 2.2f, x1, base, 2), stone, (x0 + x1) / 2, base - unit, w * 0.3f);
        for (float x : {x0, x1, (x0 + x1) / 2}) {
            Body(c, RoundRect(x - unit * 0.6f, base - unit * 3.6f, x + unit * 0.6f, base, 2), stone, x,
                 base - unit * 2, unit * 2);
            c.Fill(Polygon({{x - unit * 0.75f, base - unit * 3.6f},
                            {x + unit * 0.75f, base - unit * 3.6f},
                            {x, base - unit * 5}}),
                   kHeart);
        }
        c.Fill(RoundRect((x0 + x1) / 2 - unit * 0.4f, base - unit * 1.1f, (x0 + x1) / 2 + unit * 0.4f, base,
                         unit * 0.4f),
               kWood);
    } else if (name == "grandma_home") {
        const float x = w * 0.5f, base = horizon + unit * 1.5f;
        Body(c, RoundRect(x - unit * 2, base - unit * 2, x + unit * 2, base, 2), Hex(0xF3E3BE), x,
             base - unit, unit * 3);
        // The roof spreads half a unit past the walls on either side.
        c.Fill(Polygon({{x - unit * 2.5f, base - unit * 2},
                        {x + unit * 2.5f, base - unit * 2},
                        {x, base - unit * 4}}),
               Hex(0xB5542A));
        c.Fill(RoundRect(x - unit * 0.4f, base - unit * 1.2f, x + unit * 0.4f, base, 2), kWood);
        c.Fill(RoundRect(x + unit * 0.8f, base - unit * 1.5f, x + unit * 1.6f, base - unit * 0.8f, 2), kSky);
    } else if (name == "main_menu" || name == "loading") {
        // Big blossoms frame the menu in the foreground.
        for (int i = 0; i < 6; ++i) {
            // Three blossoms stand at 0.05, 0.13 and 0.21 of the width and three at 0.75, 0.84 and
            // 0.93, which leaves the middle free.
            const float x = i < 3 ? w * (0.05f + 0.08f * i) : w * (0.75f + 0.09f * (i - 3));
            const float y = h * (0.88f - 0.05f * (i % 3));
            // Flower always draws around the centre of the canvas it gets and sizes itself to it,
            // so each blossom needs a small canvas of its own that is then copied into place.
            Canvas bloom(int(unit * 2.4f), int(unit * 2.4f));
            // The steps of 3 give kinds 1, 4, 7, 2, 5 and 8, six different flowers.
            Flower(bloom, 1 + (i * 3) % 8, "normal");
            c.Draw(bloom, int(x - unit), int(y - unit));
        }
    }
}

void Background(Canvas& c, const std::string& name) {
    const float w = float(c.width()), h = float(c.height());
    uint32_t seed = 0;
    // A hash of the name makes each scene look different yet the same on every run. Unsigned
    // overflow wraps by rule, and the cast to uint8_t keeps the result independent of whether char
    // is signed.
    for (char ch : name) seed = seed * 31 + uint8_t(ch);
    const bool dusk = name == "survival";
    // Shifts all three channels in one sum, which works only while none carries into its
    // neighbour. Red gains at most 4 * 6 = 24, green moves between -8 and +12 and blue loses at
    // most 12, all within a byte from this base colour.
    const Rgba tint = Hex(0x8DBE5A + (seed % 5) * 0x060300 - (seed % 3) * 0x000406);
    // One of four heights: 0.32, 0.38, 0.44 or 0.50 of the picture.
    const float horizon = h * (0.32f + 0.06f * float(seed % 4));
    // The hills' phases, reduced to one turn first: added to a float as large as the seed, the
    // column's share would be rounded away in steps.
    const float phase = float(std::fmod(double(seed), 2 * double(kPi)));
    // The factor 0.3 gives the ripple a phase apart from the long wave's, so scenes differ in the
    // shape of their hills and not just in how far they are shifted.
    const float phase2 = float(std::fmod(double(seed) * 0.3, 2 * double(kPi)));
    // The hills rise behind the horizon, where the scenery stands, never dip below it.
    const float rise = h * (kHillWave + kHillRipple);
    const Rgba skyTop = dusk ? Hex(0xF6B48A) : Hex(0xCDEBF7), skyLow = dusk ? Hex(0x8A6FB0) : kSky;
    // A shape that is -1 everywhere counts each pixel as inside, so the paint alone decides what
    // is sky and what is ground.
    c.Fill([](float, float) { return -1.0f; },
           [&](float x, float y) {
               // The two waves add at most `rise` either way, so the line stays between horizon -
               // 2 * rise and the horizon. At 600 pixels high rise is 24 + 9 = 33, and the hills
               // stand at most 66 above the horizon.
               const float hill = horizon - rise + std::sin(x / w * 5 + phase) * h * kHillWave +
                                  std::sin(x / w * 11 + phase2) * h * kHillRipple;
               if (y < hill) return Mix(skyTop, skyLow, y / hill);
               const float n = Noise(x * 0.05f, y * 0.08f, seed);
               // Runs from 0 at the hill line to 1 at the bottom, so the ground darkens toward the
               // viewer. Dusk takes another 0.2 off the ground's shade.
               const float depth = (y - hill) / (h - hill);
               return Shade(Mix(Shade(tint, 0.15f), Shade(tint, -0.25f), depth),
                            (n - 0.5f) * 0.12f - (dusk ? 0.2f : 0));
           });
    // Soft clouds.
    for (int i = 0; i < 4; ++i) {
        // The seed moves the row of clouds by 0 to 49 pixels in a picture 800 wide, and in
        // proportion at other widths.
        const float x = w * (0.1f + 0.25f * i) + float(seed % 50) * w / 800;
        const float y = horizon * (0.25f + 0.12f * (i % 2));
        const float r = h / 40;
        // Has to enclose all three puffs: they reach from x - 1.8 r to x + (3 + 1.8) r, and the
        // raised middle one up to y - 1.6 r.
        c.Clip(int(x - 2 * r), int(y - 2 * r), int(x + 5 * r), int(y + r * 1.5f));
        for (int k = 0; k < 3; ++k)
            c.Fill(Ellipse(x + k * r * 1.5f, y - (k == 1 ? r * 0.6f : 0), r * 1.8f, r, 0),
                   Rgba{1, 1, 1, 0.7f});
    }
    // The scenery must not be cut to the last cloud's box.
    c.Unclip();
    Scenery(c, name, horizon);
    // Scattered tiny blossoms, seeded per scene.
    for (int i = 0; i < 90; ++i) {
        // Takes a different seed from the height below, so the blossoms do not line up in a
        // pattern.
        const float x = Noise(i * 3.1f, 0.5f, seed) * w;
        // Starts a thirtieth of the height below the horizon, which keeps blossoms off the hills.
        const float y = horizon + h / 30 + Noise(i * 1.9f, 7.5f, seed + 1) * (h - horizon - h / 30);
        // The box allows 4 pixels around the centre. The radius grows from 1.5 to 3 toward the
        // bottom at height 600, to suggest nearness; larger blossoms would need a wider box.
        c.Clip(int(x) - 4, int(y) - 4, int(x) + 5, int(y) + 5);
        c.Fill(Circle(x, y, (1.5f + 1.5f * (y / h)) * h / 600),
               Rgba{kPetal[i % 8].r, kPetal[i % 8].g, kPetal[i % 8].b, 0.8f});
    }
    c.Unclip();
    // Has to stay the last step, since it recolours the finished pixels: anything drawn later
    // would keep its full colour. Pixels are greyed first and then mixed with the sepia tone.
    if (name == "prehistory") {
        // The story's opening is an old picture: sepia.
        for (int y = 0; y < c.height(); ++y)
            for (int x = 0; x < c.width(); ++x)
                c.at(x, y) = Mix(Grey(c.at(x, y), 1.0f), Hex(0xC9A46A), 0.35f);
    }
}

void Map(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.Fill([](float, float) { return -1.0f; },
           [&](float x, float y) {
               // The coarse noise sets the large shapes and the fine one, with less weight, frays
               // the coasts.
               const float n =
                   Noise(x * 0.012f, y * 0.012f, 71) * 0.7f + Noise(x * 0.05f, y * 0.05f, 72) * 0.3f;
               // Below 0.33 is water, paler toward its edge; 0.33 to 0.37 is a thin band of shore,
               // so n = 0.35 is sand; above that, land turns from meadow to leaf green. As the
               // shore lies between the two in value, water never touches the grass directly.
               if (n < 0.33f) return Mix(Hex(0x6FB3D9), Hex(0x9FD0EA), n / 0.33f);  // lakes
               if (n < 0.37f) return Hex(0xE8D49A);                                 // shores
               return Shade(Mix(kMeadow, kLeaf, (n - 0.37f) * 1.6f), 0.05f * std::sin(x * 0.05f + y * 0.03f));
           });
    // Woods: small round tree crowns.
    for (int i = 0; i < 70; ++i) {
        const float x = Noise(i * 2.7f, 0.3f, 5) * w, y = Noise(i * 1.3f, 4.1f, 6) * h;
        // Reads the same coarse noise as the ground to steer the crowns away from lakes. Scale,
        // seed and weight must match those above, or trees and water would no longer relate.
        if (Noise(x * 0.012f, y * 0.012f, 71) * 0.7f < 0.3f) continue;
        // Wider to the right and bottom because the shadow is offset by (2, 3): with radius 8 it
        // reaches 10 and 11 pixels that way.
        c.Clip(int(x) - 10, int(y) - 10, int(x) + 13, int(y) + 14);
        c.Fill(Circle(x + 2, y + 3, 8), Rgba{0.1f, 0.15f, 0.05f, 0.3f});
        Body(c, Circle(x, y, 8), kLeafDark, x, y, 8);
    }
    // The map runs to the picture's edges: the view stops there, and a frame would show as a band
    // along the window's edge.
    c.Unclip();
}

void Marker(Canvas& c, int number) {
    const float w = float(c.width()), h = float(c.height());
    const float cx = w / 2, cy = h * 0.42f, r = std::min(w, h) * 0.34f;
    c.Fill(Ellipse(cx, h * 0.88f, r * 0.8f, r * 0.25f, 0), Rgba{0.1f, 0.08f, 0.05f, 0.35f});
    // The pin's point ends at 0.88 of the height, the centre of the shadow, so it seems to stand
    // there. The round head goes over the triangle's upper edge.
    Body(c, Polygon({{cx - r * 0.6f, cy + r * 0.5f}, {cx + r * 0.6f, cy + r * 0.5f}, {cx, h * 0.88f}}),
         kHeart, cx, cy, r);
    Body(c, Circle(cx, cy, r), kHeart, cx, cy, r);
    // Colours repeat after eight markers. The number counts from 0 here, unlike flower kinds, and
    // must not be negative, as the remainder would then be negative too.
    Body(c, Circle(cx, cy, r * 0.55f), kPetal[number % 8], cx, cy, r * 0.5f);
}

void Path(Canvas& c, const std::string& kind) {
    // Pixel values rise along the path, so the points are read in drawing order.
    const float w = float(c.width()), h = float(c.height());
    const int steps = 64;
    for (int i = 0; i < steps; ++i) {
        // Dividing by steps - 1 makes the last point land exactly on the path's end (t = 1).
        const float t = i / float(steps - 1);
        float x = 0, y = 0;
        if (kind == "arc") {
            // Starts and ends on the bottom row and peaks halfway, a tenth of the height below the
            // top.
            x = t * (w - 1);
            y = (h - 1) * (1 - std::sin(t * kPi) * 0.9f);
        } else if (kind == "loop") {
            // Starts near the top middle and goes round clockwise. The last factor pulls later
            // points upward, so the lower half is flattened.
            x = (w - 1) * (0.5f + 0.45f * std::sin(t * 2 * kPi));
            y = (h - 1) * (0.5f - 0.45f * std::cos(t * 2 * kPi)) * (1 - t * 0.3f);
        } else {
            // Any other kind gives one and a half waves between 0.1 and 0.9 of the height.
            x = t * (w - 1);
            y = (h - 1) * (0.5f + 0.4f * std::sin(t * 3 * kPi));
        }
        // Scaling by w - 1 and h - 1 keeps the rounded position inside the picture. Two steps that
        // fall on one pixel leave only the later value.
        Rgba& p = c.at(int(x + 0.5f), int(y + 0.5f));
        // The multiplication copies one value into all three channels. It goes from 1 at the first
        // point, so that is not plain black, to 1 + 63 * 3 = 190 at the last. The largest value
        // must stay within 255, which limits the number of steps.
        const uint32_t v = 0x010101u * uint32_t(1 + i * 3);
        p = Hex(v, 1.0f);
    }
}

void Fairy(Canvas& c, const std::string& colour, bool fly, int cel, int cels) {
    const float w = float(c.width()), h = float(c.height());
    // Divides by the number of cels, not one less, so the last cel stops a step short of the first
    // and the loop runs without a doubled frame: with 8 cels each is an eighth of a turn. The max
    // avoids dividing by zero.
    const float phase = 2 * kPi * cel / std::max(1, cels);
    const float bob = fly ? std::sin(phase) * 3 : std::sin(phase) * 1.2f;
    const float cx = w / 2, cy = h * 0.5f + bob;
    // A colour other than "blue" or "green" gives red.
    Rgba dress = colour == "blue" ? Hex(0x4FA7E8) : colour == "green" ? Hex(0x59B84A) : Hex(0xE2443A);
    // In flight the wings beat twice per cycle through their full range; at rest they only move
    // between 0.6 and 1.
    const float flap = fly ? 0.5f + 0.5f * std::cos(phase * 2) : 0.8f + 0.2f * std::cos(phase);
    for (int side : {-1, 1}) {
        // The 2 added to the wing's half width keeps a sliver visible when the flap reaches 0. The
        // outline after it repeats the same ellipse and must be changed with it.
        c.Fill(
            Ellipse(cx + side * w * 0.2f * flap, cy - h * 0.12f, w * 0.2f * flap + 2, h * 0.16f, side * 0.6f),
            Rgba{0.85f, 0.95f, 1.0f, 0.6f});
        c.Fill(Ring(Ellipse(cx + side * w * 0.2f * flap, cy - h * 0.12f, w * 0.2f * flap + 2, h * 0.16f,
                            side * 0.6f),
                    1),
               Rgba{1, 1, 1, 0.9f});
    }
    Body(c,
         Polygon({{cx, cy - h * 0.12f}, {cx + w * 0.14f, cy + h * 0.22f}, {cx - w * 0.14f, cy + h * 0.22f}}),
         dress, cx, cy, w * 0.2f);
    Body(c, Circle(cx, cy - h * 0.2f, w * 0.09f), Hex(0xF6D2B0), cx, cy - h * 0.2f, w * 0.1f);
    c.Fill(Ellipse(cx, cy - h * 0.27f, w * 0.1f, h * 0.04f, 0), Hex(0xE8B93A));
    // A sparkle at the tip of the wand.
    const float sx = cx + w * 0.22f, sy = cy - h * 0.02f;
    c.Fill(Segment(cx + w * 0.08f, cy + h * 0.02f, sx, sy, 1.5f), kGoldDark);
    // The star's points pulse between 4 and 6 pixels while it makes one full turn per cycle.
    c.Fill(Star(sx, sy, 4, 4 + 2 * std::fabs(std::sin(phase)), 1.5f, phase), kGold);
}

void Sparkle(Canvas& c, int variant, int cel, int cels) {
    const float w = float(c.width()), h = float(c.height());
    // Here the last cel does reach t = 1, as this plays once from start to end. A single cel stays
    // at 0, which also avoids dividing by zero.
    const float t = cels > 1 ? cel / float(cels - 1) : 0.0f;
    // Rises from 0 to 1 at the middle cel and falls back. With 5 cels the peak is cel 2, and the
    // radius goes from 30 percent to full size and back again.
    const float grow = std::sin(t * kPi);
    const Rgba colours[4] = {kGold, Hex(0xFFF4B0), Hex(0xF27BB5), Hex(0x9FE3FF)};
    const Rgba col = colours[variant & 3];
    const float r = std::min(w, h) * 0.48f * (0.3f + 0.7f * grow);
    c.Fill(Circle(w / 2, h / 2, r * 0.6f), Rgba{col.r, col.g, col.b, 0.25f * grow});
    // Odd variants have five points and even ones four. The star makes a quarter turn over the
    // whole animation.
    c.Fill(Star(w / 2, h / 2, 4 + (variant & 1), r, r * 0.35f, t * kPi * 0.5f), Shade(col, 0.2f));
    c.Fill(Circle(w / 2, h / 2, r * 0.18f), Rgba{1, 1, 1, 0.9f});
}

// An expanding ring of sparks that fades as it grows.
void Burst(Canvas& c, int variant, int cel, int cels) {
    const float w = float(c.width()), h = float(c.height());
    const float t = cels > 1 ? cel / float(cels - 1) : 0.0f;
    const Rgba colours[4] = {kGold, Hex(0xFFF4B0), Hex(0xF27BB5), Hex(0x9FE3FF)};
    const Rgba col = colours[variant & 3];
    // Grows from 0.1 to 0.48 of the shorter side, so the sparks end just inside the picture's
    // edge.
    const float r = std::min(w, h) * (0.1f + 0.38f * t);
    // Ends at 0.2, not 0: the last cel still shows faint sparks.
    const float fade = 1.0f - t * 0.8f;
    for (int i = 0; i < 10; ++i) {
        // Adding the variant as radians turns the whole ring, so bursts of different variants do
        // not look alike.
        const float a = 2 * kPi * i / 10 + variant;
        c.Fill(Circle(w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r, 2.5f * (1 - t * 0.5f)),
               Rgba{col.r, col.g, col.b, fade});
    }
    // The central flash shrinks to nothing by the last cel while the ring opens around it.
    c.Fill(Circle(w / 2, h / 2, r * 0.4f * (1 - t)), Rgba{1, 1, 1, 0.8f * fade});
}

void Heart(Canvas& c, int cel, int cels) {
    const float w = float(c.width()), h = float(c.height());
    // Half a sine wave over the cels: with 8 of them the heart is full size at cel 0, 0.88 of it
    // at cel 4 and back near full at cel 7, so the loop closes smoothly.
    const float beat = 1.0f - 0.12f * std::fabs(std::sin(kPi * cel / std::max(1, cels)));
    const float s = std::min(w, h) * 0.25f * beat, cx = w / 2, cy = h / 2;
    // The two lobes and the point are joined into one shape before Body draws it; drawn one by
    // one, each would leave its dark rim across the heart.
    const Sdf heart = Union(
        Union(Circle(cx - s * 0.9f, cy - s * 0.4f, s), Circle(cx + s * 0.9f, cy - s * 0.4f, s)),
        Polygon({{cx - s * 1.85f, cy - s * 0.1f}, {cx + s * 1.85f, cy - s * 0.1f}, {cx, cy + s * 1.8f}}));
    Body(c, heart, kHeart, cx, cy, s * 2);
}

void Coin(Canvas& c) {
    const float w = float(c.width()), h = float(c.height()), r = std::min(w, h) * 0.45f;
    Body(c, Circle(w / 2, h / 2, r), kGold, w / 2, h / 2, r);
    c.Fill(Ring(Circle(w / 2, h / 2, r * 0.7f), 1.5f), kGoldDark);
    c.Fill(Star(w / 2, h / 2, 5, r * 0.45f, r * 0.2f, 0), kGoldDark);
}

// Draws around (cx, cy) with s as the half size, so one icon serves both a button's face and a
// picture of its own. An unknown name draws nothing.
void Icon(Canvas& c, const std::string& name, float cx, float cy, float s) {
    if (name == "cut") {
        c.Fill(Segment(cx - s, cy - s, cx + s * 0.7f, cy + s * 0.7f, s * 0.25f), kParchment);
        c.Fill(Segment(cx + s, cy - s, cx - s * 0.7f, cy + s * 0.7f, s * 0.25f), kParchment);
        c.Fill(Ring(Circle(cx - s * 0.8f, cy + s * 0.8f, s * 0.3f), s * 0.18f), kParchment);
        c.Fill(Ring(Circle(cx + s * 0.8f, cy + s * 0.8f, s * 0.3f), s * 0.18f), kParchment);
    } else if (name == "heal_all" || name == "heal_all_ill") {
        // A watering can; the drops tell how many flowers it heals.
        Body(c, RoundRect(cx - s * 0.7f, cy - s * 0.3f, cx + s * 0.4f, cy + s * 0.8f, s * 0.2f), kSky, cx, cy,
             s);
        c.Fill(Segment(cx + s * 0.3f, cy, cx + s, cy - s * 0.6f, s * 0.22f), kSky);
        // Three drops for "heal_all", one for "heal_all_ill"; apart from them the two icons are
        // the same.
        const int drops = name == "heal_all" ? 3 : 1;
        for (int i = 0; i < drops; ++i)
            c.Fill(Circle(cx + s * (1.0f - 0.25f * i), cy - s * (0.95f - 0.3f * i) + s * 0.1f, s * 0.14f),
                   Hex(0x2E7FC2));
    } else if (name == "menu") {
        for (int i = -1; i <= 1; ++i)
            c.Fill(
                RoundRect(cx - s, cy + i * s * 0.55f - s * 0.12f, cx + s, cy + i * s * 0.55f + s * 0.12f, 2),
                kParchment);
    } else if (name == "prev" || name == "next") {
        // The sign mirrors the arrow, so both directions share one set of corners.
        const float d = name == "next" ? 1.0f : -1.0f;
        c.Fill(Polygon({{cx - d * s * 0.6f, cy - s * 0.8f},
                        {cx + d * s * 0.8f, cy},
                        {cx - d * s * 0.6f, cy + s * 0.8f}}),
               kParchment);
    } else if (name == "shop") {
        Body(c, RoundRect(cx - s * 0.8f, cy - s * 0.3f, cx + s * 0.8f, cy + s * 0.8f, 3), kWoodLight, cx, cy,
             s);
        c.Fill(Ring(Circle(cx, cy - s * 0.3f, s * 0.45f), s * 0.15f), kWood);
    } else if (name == "close") {
        c.Fill(Segment(cx - s * 0.7f, cy - s * 0.7f, cx + s * 0.7f, cy + s * 0.7f, s * 0.3f), kParchment);
        c.Fill(Segment(cx + s * 0.7f, cy - s * 0.7f, cx - s * 0.7f, cy + s * 0.7f, s * 0.3f), kParchment);
    } else if (name == "clock") {
        Body(c, Circle(cx, cy, s), kParchment, cx, cy, s);
        c.Fill(Segment(cx, cy, cx, cy - s * 0.7f, 2), kInk);
        c.Fill(Segment(cx, cy, cx + s * 0.5f, cy, 2), kInk);
    } else if (name == "spider") {
        for (int i = 0; i < 4; ++i)
            for (int side : {-1, 1}) {
                // Angles of -0.8, -0.3, 0.2 and 0.7 radians fan the legs out from above to below
                // the horizontal, mirrored on both sides. The body is drawn afterwards and hides
                // where they meet.
                const float a = -0.8f + i * 0.5f;
                c.Fill(Segment(cx, cy, cx + side * s * std::cos(a), cy + s * std::sin(a) * 0.9f, 1.8f), kInk);
            }
        Body(c, Circle(cx, cy + s * 0.15f, s * 0.45f), Hex(0x3A2D24), cx, cy, s * 0.5f);
        Body(c, Circle(cx, cy - s * 0.35f, s * 0.28f), Hex(0x3A2D24), cx, cy, s * 0.3f);
        c.Fill(Circle(cx - s * 0.1f, cy - s * 0.4f, 1.5f), kHeart);
        c.Fill(Circle(cx + s * 0.1f, cy - s * 0.4f, 1.5f), kHeart);
    } else if (name == "star") {
        Body(c, Star(cx, cy, 5, s, s * 0.45f, 0), kGold, cx, cy, s);
    } else if (name == "comb") {
        // A little bouquet: three blossoms tied together.
        c.Fill(Segment(cx, cy + s, cx, cy, 2), kLeafDark);
        for (int i = 0; i < 3; ++i) {
            // The middle blossom points straight up and the others lean 0.7 radians to either
            // side.
            const float a = -kPi / 2 + (i - 1) * 0.7f;
            Body(c, Circle(cx + std::cos(a) * s * 0.5f, cy + std::sin(a) * s * 0.5f, s * 0.35f),
                 kPetal[i * 3], cx, cy, s);
        }
    } else if (name == "basket") {
        Body(c, RoundRect(cx - s, cy - s * 0.2f, cx + s, cy + s * 0.8f, s * 0.25f), kWoodLight, cx, cy, s);
        c.Fill(Ring(Ellipse(cx, cy - s * 0.2f, s * 0.8f, s * 0.8f, 0), s * 0.12f), kWood);
    } else if (name == "dagger") {
        c.Fill(Segment(cx - s * 0.6f, cy + s * 0.6f, cx + s * 0.6f, cy - s * 0.6f, s * 0.3f), Hex(0xDADCE0));
        c.Fill(Segment(cx - s * 0.9f, cy + s * 0.3f, cx - s * 0.3f, cy + s * 0.9f, s * 0.25f), kWood);
    }
}

// The engine centres a cursor picture on the pointer: the tip (the arrow's point, the top of the
// hand's finger) is drawn on the picture's middle pixel, and the rest of the shape below and right
// of it, so the picture is twice the shape's size.
void Cursor(Canvas& c, const std::string& kind) {
    // The integer division comes before the conversion, so the tip falls on a whole pixel: width
    // 65 gives 32, not 32.5. The shapes are in pixels and reach up to 26 below the tip, so the
    // picture has to be at least 52 high to hold them.
    const float tx = float(c.width() / 2), ty = float(c.height() / 2);
    if (kind == "hand") {
        // The finger is centred on the tip pixel's middle.
        const float fx = tx + 0.5f;
        // Finger and palm are merged first, so the ink outline runs around the whole hand and not
        // between them.
        const Sdf palm = Union(RoundRect(fx - 4.5f, ty + 11, fx + 11.5f, ty + 26, 5),
                               RoundRect(fx - 2.5f, ty, fx + 2.5f, ty + 15, 2.5f));
        c.Fill(palm, kInk);
        c.Fill([&](float x, float y) { return palm(x, y) + 1.5f; }, Hex(0xFFF4E0));
        return;
    }
    const Sdf arrow = Polygon({{tx, ty},
                               {tx, ty + 21},
                               {tx + 6, ty + 16},
                               {tx + 10, ty + 25},
                               {tx + 14, ty + 23},
                               {tx + 10, ty + 14},
                               {tx + 17, ty + 14}});
    c.Fill(arrow, kInk);
    // Moving the edge 1.5 inward leaves the ink below visible as an outline.
    c.Fill([&](float x, float y) { return arrow(x, y) + 1.5f; }, kGold);
}

// Text centred on x with a dark outline, for logos and the title.
void Caption(Canvas& c, const std::string& text, const std::string& face, int pixels, float cx,
             float baseline, const Rgba& colour) {
    GlyphRenderer glyphs(face, pixels);
    // Without a usable font the caption is left out and the rest of the picture stands.
    if (!glyphs.ok()) return;
    // DrawText returns the text's width, which is needed before the real position is known. The
    // text is therefore first drawn onto a throwaway canvas of one pixel.
    Canvas probe(1, 1);
    const int width = glyphs.DrawText(probe, 0, 0, text, colour);
    const int x = int(cx) - width / 2, y = int(baseline);
    // A sixteenth of the letter size, at least 2: 50 pixels give 3. The loops stamp the text at
    // each offset within a disc of this radius, 13 times for radius 2. The stamps are translucent
    // and add up, so the outline is dark near the letters and soft at its edge. The coloured text
    // must come last.
    const int outline = std::max(2, pixels / 16);
    for (int dy = -outline; dy <= outline; ++dy)
        for (int dx = -outline; dx <= outline; ++dx)
            if (dx * dx + dy * dy <= outline * outline)
                glyphs.DrawText(c, x + dx, y + dy, text, Hex(0x2B1E16, 0.35f));
    glyphs.DrawText(c, x, y, text, colour);
}

void Logo(Canvas& c, const std::string& kind) {
    const float w = float(c.width()), h = float(c.height());
    c.Fill([](float, float) { return -1.0f; }, kind == "publisher" ? Hex(0x223B2C) : Hex(0x2B1E16));
    const float cx = w / 2, cy = h * 0.42f, s = std::min(w, h) * 0.2f;
    if (kind == "publisher") {
        for (int i = 0; i < 6; ++i) {
            const float a = i * kPi / 3;
            // Six cells around an empty centre, a sixth of a turn apart, each in its own petal
            // colour.
            Body(c,
                 Hexagon(cx + std::cos(a) * s * 0.9f - s * 0.45f, cy + std::sin(a) * s * 0.9f - s * 0.5f,
                         cx + std::cos(a) * s * 0.9f + s * 0.45f, cy + std::sin(a) * s * 0.9f + s * 0.5f, 1),
                 kPetal[i], cx, cy, s * 2);
        }
        Caption(c, "Meadowlight", "DejaVu Serif:bold", int(h / 12), cx, h * 0.82f, kParchment);
    } else {
        // Any kind but "publisher" gets this five-petalled flower, with the first petal pointing
        // up.
        for (int i = 0; i < 5; ++i) {
            const float a = -kPi / 2 + i * 2 * kPi / 5;
            Body(c, Petal(cx, cy, a, s * 0.2f, s, s * 0.7f, 0), kGold, cx, cy, s);
        }
        Body(c, Circle(cx, cy, s * 0.3f), kHeart, cx, cy, s * 0.3f);
        Caption(c, "Zelvanor", "DejaVu Serif:bold", int(h / 12), cx, h * 0.82f, kParchment);
    }
}

// The game's name on a parchment banner, flowers at its ends.
void Title(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Sdf banner = RoundRect(w * 0.04f, h * 0.2f, w * 0.96f, h * 0.8f, h * 0.15f);
    Body(c, banner, kParchment, w / 2, h / 2, w / 2);
    c.Fill(Ring(banner, 3), kWood);
    for (int side : {-1, 1}) {
        Canvas bloom(int(h * 0.5f), int(h * 0.5f));
        // A poppy at the left end and a lily star at the right.
        Flower(bloom, side < 0 ? 1 : 5, "normal");
        // Draw takes the upper left corner, so half the bloom's width, 0.25 h, is subtracted to
        // centre it 0.42 of the width from the middle.
        c.Draw(bloom, int(w / 2 + side * w * 0.42f - h * 0.25f), int(h * 0.05f));
    }
    Caption(c, "Kandrel", "DejaVu Serif:bold", int(h * 0.36f), w / 2, h * 0.64f, Hex(0x4F8A3C));
}

void Bar(Canvas& c, int cel, int cels) {
    const float w = float(c.width()), h = float(c.height());
    const Sdf frame = RoundRect(1, 1, w - 1, h - 1, h / 2 - 1);
    c.Fill(frame, Hex(0x2B1E16, 0.85f));
    // Counts cel + 1 so that the last cel is full; there is no empty one. With 10 cels the first
    // shows a tenth and cel 9 the whole w - 6. The number of cels must be at least 1.
    const float fill = (w - 6) * (cel + 1) / float(cels);
    // The filled part is never narrower than it is high, or its round ends would not fit. At 206
    // by 20 with 20 cels the first step is 200 / 20 = 10 wide and is raised to 14.
    c.Fill(RoundRect(3, 3, 3 + std::max(fill, h - 6), h - 3, h / 2 - 3),
           [&](float, float y) { return Mix(Shade(kGold, 0.3f), kGoldDark, y / h); });
    c.Fill(Ring(frame, 1.5f), kWoodLight);
}

// A white silhouette: the tutorial cuts holes of this shape into its shade.
void Fader(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    c.Fill(RoundRect(2, 2, w - 2, h - 2, std::min(w, h) * 0.25f), Rgba{1, 1, 1, 1});
}

// Only "grandma" changes the figure; other names share one face, and `look` picks clothes and
// hair, repeating after four. Grandma's colours are fixed, so `look` has no effect on her.
void Portrait(Canvas& c, const std::string& who, int look = 0) {
    const float w = float(c.width()), h = float(c.height()), cx = w / 2;
    const Rgba clothes[4] = {Hex(0x4F8A3C), Hex(0x2E7FC2), Hex(0xC0504A), Hex(0xD9A21B)};
    const Rgba hairs[4] = {Hex(0x8A5A2B), Hex(0x2B1E16), Hex(0xD9A21B), Hex(0xB5542A)};
    c.Fill(Ellipse(cx, h * 0.98f, w * 0.42f, h * 0.32f, 0),
           who == "grandma" ? Hex(0x7C5BA6) : clothes[look & 3]);
    Body(c, Circle(cx, h * 0.45f, w * 0.26f), Hex(0xF2C9A5), cx, h * 0.45f, w * 0.3f);
    const Rgba hair = who == "grandma" ? Hex(0xE6E6EA) : hairs[look & 3];
    c.Fill(Ellipse(cx, h * 0.28f, w * 0.28f, h * 0.12f, 0), hair);
    if (who == "grandma") {
        // The bun and the glasses are hers alone. The glasses share their centres with the eyes
        // drawn below, so the two must move together.
        Body(c, Circle(cx, h * 0.16f, w * 0.12f), hair, cx, h * 0.16f, w * 0.12f);
        c.Fill(Ring(Circle(cx - w * 0.09f, h * 0.45f, w * 0.06f), 1.5f), kInk);
        c.Fill(Ring(Circle(cx + w * 0.09f, h * 0.45f, w * 0.06f), 1.5f), kInk);
    }
    c.Fill(Circle(cx - w * 0.09f, h * 0.45f, 2), kInk);
    c.Fill(Circle(cx + w * 0.09f, h * 0.45f, 2), kInk);
    // A smile: the lower half of a thin ring.
    const Sdf smile = Ring(Ellipse(cx, h * 0.53f, w * 0.09f, h * 0.05f, 0), 1.6f);
    // Returning 1 above 0.54 of the height counts as outside and cuts away the ring's upper half.
    c.Fill([&](float x, float y) { return y < h * 0.54f ? 1.0f : smile(x, y); }, Hex(0x9C3F3A));
    c.Fill(Circle(cx - w * 0.15f, h * 0.52f, w * 0.04f), Hex(0xF29A8A, 0.6f));
    c.Fill(Circle(cx + w * 0.15f, h * 0.52f, w * 0.04f), Hex(0xF29A8A, 0.6f));
}

// A parchment scroll hanging from a wooden rod, `top` pixels below the picture's top edge (what
// lies there shows through).
void Roll(Canvas& c, int top) {
    // Panel fills the canvas it is given, so the scroll is made on a shorter one and copied down
    // by `top`. That must be less than the picture's height.
    Canvas scroll(c.width(), c.height() - top);
    const float w = float(scroll.width()), h = float(scroll.height());
    Panel(scroll, "");
    // The rods go over the panel's upper and lower border, across the full width.
    scroll.Fill(RoundRect(0, 0, w, 10, 5), kWood);
    scroll.Fill(RoundRect(0, h - 10, w, h, 5), kWood);
    c.Draw(scroll, 0, top);
}

void Tooltip(Canvas& c) {
    const float w = float(c.width()), h = float(c.height());
    const Sdf b = RoundRect(1, 1, w - 1, h - 1, 8);
    c.Fill(b, Hex(0xFFF8E6));
    c.Fill(Ring(b, 1.5f), kWood);
}

// How far the body of a speech balloon runs into its tail's corner: far enough for the body's
// round corner to stay inside the corner, so the edges between the corners stretch evenly.
constexpr float kBalloonInset = 12;
// Smaller than the inset: the rounding starts 12 - 5 = 7 pixels inside the tail's corner, clear of
// the edges that stretch.
constexpr float kBalloonRadius = 5;

// A speech balloon whose tail fills its lower right corner, the last `tail` pixels each way, and
// ends at the middle of that corner's bottom edge: the point the balloon is placed to point at.
// Flipping the frame turns the tail to any corner.
void Balloon(Canvas& c, int tail) {
    const float w = float(c.width()), h = float(c.height()), t = float(tail);
    const float x0 = w - t, y0 = h - t;
    // For 100 by 60 with a tail of 24 the corner starts at (76, 36), the body ends at (88, 48) and
    // the tip is at (88, 59.5). A tail under 12 would push the body past the picture's edge.
    const float right = x0 + kBalloonInset, bottom = y0 + kBalloonInset;
    const Sdf body = RoundRect(1, 1, right, bottom, kBalloonRadius);
    const Sdf point = Polygon({{x0 + 1, bottom - 2}, {right - 2, y0 + 1}, {w - t / 2, h - 0.5f}});
    // Joined so that the outline runs around body and tail together, with no line between them.
    const Sdf shape = Union(body, point);
    c.Fill(shape, Hex(0xFFF8E6));
    c.Fill(Ring(shape, 1.5f), kWood);
}

// Four buyers, repeating. Passing n + 1 as the look tells the two girls apart: buyer 0 gets look 1
// and buyer 3 gets 4 & 3 = 0.
void Buyer(Canvas& c, int n) {
    const char* who[] = {"girl", "grandma", "boy", "girl"};
    Portrait(c, who[n & 3], n + 1);
}

using Recipe = std::function<void(const ArtRequest&, Canvas&)>;

const std::map<std::string, Recipe>& Recipes() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each entry turns the request's words into arguments and supplies the defaults; a new
    // picture kind needs only a drawing function and a line here.
    static const std::map<std::string, Recipe> recipes = {
        {"flower", [](const ArtRequest& r, Canvas& c) { Flower(c, Number(r, 1, 1), Word(r, 2, "normal")); }},
        {"grass", [](const ArtRequest&, Canvas& c) { Grass(c); }},
        {"weed", [](const ArtRequest&, Canvas& c) { Weed(c); }},
        {"web", [](const ArtRequest&, Canvas& c) { Web(c); }},
        {"ice", [](const ArtRequest&, Canvas& c) { Ice(c); }},
        {"butterfly",
         [](const ArtRequest& r, Canvas& c) {
             // With 4 cels the flap is 1, 0.5, 0 and 0.5, which loops evenly. A single picture
             // shows the wings fully open.
             Butterfly(c, r.cels > 1 ? 0.5f + 0.5f * std::cos(2 * kPi * r.cel / r.cels) : 1.0f);
         }},
        {"sel",
         [](const ArtRequest& r, Canvas& c) { Selection(c, Word(r, 1) == "down", Word(r, 2) == "cut"); }},
        {"hexrim", [](const ArtRequest& r, Canvas& c) { HexRim(c, Number(r, 1)); }},
        {"hexfill", [](const ArtRequest& r, Canvas& c) { HexCentre(c, Number(r, 1)); }},
        {"panel", [](const ArtRequest& r, Canvas& c) { Panel(c, Word(r, 1)); }},
        {"button", [](const ArtRequest& r, Canvas& c) { Button(c, Word(r, 1, "normal"), Word(r, 2)); }},
        {"check", [](const ArtRequest& r, Canvas& c) { Check(c, Word(r, 1, "normal"), Word(r, 2) == "on"); }},
        {"bg", [](const ArtRequest& r, Canvas& c) { Background(c, Word(r, 1)); }},
        {"map", [](const ArtRequest&, Canvas& c) { Map(c); }},
        {"marker", [](const ArtRequest& r, Canvas& c) { Marker(c, Number(r, 1)); }},
        {"path", [](const ArtRequest& r, Canvas& c) { Path(c, Word(r, 1)); }},
        {"fairy",
         [](const ArtRequest& r, Canvas& c) { Fairy(c, Word(r, 1), Word(r, 2) == "fly", r.cel, r.cels); }},
        {"sparkle", [](const ArtRequest& r, Canvas& c) { Sparkle(c, Number(r, 1), r.cel, r.cels); }},
        {"heart", [](const ArtRequest& r, Canvas& c) { Heart(c, r.cel, r.cels); }},
        {"burst", [](const ArtRequest& r, Canvas& c) { Burst(c, Number(r, 1), r.cel, r.cels); }},
        {"coin", [](const ArtRequest&, Canvas& c) { Coin(c); }},
        {"icon",
         [](const ArtRequest& r, Canvas& c) {
             Icon(c, Word(r, 1), c.width() / 2.0f, c.height() / 2.0f, std::min(c.width(), c.height()) * 0.4f);
         }},
        {"cursor", [](const ArtRequest& r, Canvas& c) { Cursor(c, Word(r, 1)); }},
        {"logo", [](const ArtRequest& r, Canvas& c) { Logo(c, Word(r, 1)); }},
        {"title", [](const ArtRequest&, Canvas& c) { Title(c); }},
        {"bar", [](const ArtRequest& r, Canvas& c) { Bar(c, r.cel, r.cels); }},
        {"fader", [](const ArtRequest&, Canvas& c) { Fader(c); }},
        {"portrait", [](const ArtRequest& r, Canvas& c) { Portrait(c, Word(r, 1)); }},
        {"roll", [](const ArtRequest& r, Canvas& c) { Roll(c, Number(r, 1)); }},
        {"tooltip", [](const ArtRequest&, Canvas& c) { Tooltip(c); }},
        {"balloon", [](const ArtRequest& r, Canvas& c) { Balloon(c, Number(r, 1)); }},
        {"buyer", [](const ArtRequest& r, Canvas& c) { Buyer(c, Number(r, 1)); }},
    };
    return recipes;
}

}  // namespace

// Returns false and leaves the canvas untouched if the first word names no recipe, which includes
// a request without words. True means only that the recipe ran: unknown arguments fall back inside
// the drawing functions and are not reported.
bool DrawArt(const ArtRequest& request, Canvas& canvas) {
    const auto it = Recipes().find(Word(request, 0));
    if (it == Recipes().end()) return false;
    it->second(request, canvas);
    return true;
}

std::string KnownRecipes() {
    std::string out;
    // The map is ordered by key, so the names come out sorted, with one space between them and
    // none at either end.
    for (const auto& [name, recipe] : Recipes()) out += (out.empty() ? "" : " ") + name;
    return out;
}

}  // namespace contentgen
