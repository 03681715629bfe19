#pragma once
#include <memory>
#include <string>

#include "engine/graphics/Font.h"
#include "engine/graphics/SurfaceTextAccess.h"
#include "platform/gdi/gdi.h"

namespace Plinth {

class Image;
class FontHost;

// A font of the system's own faces by name, size and style.
class SysFont : public Font {
public:
    SysFont(FontHost* app, const std::string& faceName, int pointSize,
            int charSet = platform::DEFAULT_CHARSET, bool bold = false, bool italic = false,
            bool underline = false);
    SysFont(const SysFont& other);
    SysFont& operator=(const SysFont&) = delete;
    ~SysFont() override;

    int TextWidth(const std::string& text) override;
    // Text cell at (x, y - ascent + 1), clipped to clip. Only images on a display surface take text.
    void DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override;
    Font* Clone() override;

    const platform::SystemFont* GetSystemFont() const { return mFont.get(); }

    FontHost* mApp = nullptr;

private:
    void TakeMetrics();

    std::unique_ptr<platform::SystemFont> mFont;
};

}  // namespace Plinth
