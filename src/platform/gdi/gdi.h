#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Font weights and character sets as the system passes them.
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int RUSSIAN_CHARSET = 204;

// Pixels per logical inch of the screen device.
constexpr int kLogPixelsY = 96;

// a * b / c in 64 bits, rounded to the nearest (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);

// What a font is made from. A negative height asks for that character (em) height in pixels, a
// positive one for that cell height (ascent + descent).
struct LogFont {
    int height = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    int charSet = DEFAULT_CHARSET;
    std::string faceName;
};

struct TextMetrics {
    int height = 0;  // ascent + descent
    int ascent = 0;
    int descent = 0;
};

// A destination for text: rows of 16- or 32-bit pixels.
enum class PixelLayout {
    ARGB8888,  // straight alpha: text is laid over what is there, alpha included
    XRGB8888,  // the top byte is ignored and kept
    RGB565,
    XRGB1555,
};

struct PixelBuffer {
    void* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::XRGB8888;
};

struct ClipBox {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0;
};

// A scalable system font (FreeType, found through fontconfig; the usual Windows faces map to
// DejaVu). Text is Windows-1251 bytes. Safe to use from several threads.
class SystemFont {
public:
    // Null when no face can be opened at all.
    static std::unique_ptr<SystemFont> Create(const LogFont& logFont);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    const LogFont& GetLogFont() const;
    const TextMetrics& Metrics() const;
    // The file the face came from.
    const std::string& FacePath() const;
    // Width of the widest line ("\n" separates lines); no kerning, as text output has none.
    int TextWidth(const std::string& text) const;
    // Draws one line antialiased without a background, its cell's top-left at (x, top), clipped to
    // the clip box and the buffer. rgb is 0xRRGGBB.
    void DrawText(const PixelBuffer& buffer, int x, int top, const std::string& text, uint32_t rgb,
                  const ClipBox& clip) const;

private:
    struct Impl;
    explicit SystemFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
