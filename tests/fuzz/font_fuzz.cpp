// Font descriptions, with one small picture "p.png" beside them for LayerSetImage to find.
#include "engine/fonts/FontData.h"
#include "engine/imagelib/ImageLib.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/working_folder.h"

KANDREL_FUZZ_TARGET(font) {
    const std::string folder = kandrel::fuzz::ScratchFolder();
    static const bool made = [&] {
        auto image = ImageLib::NewImage(8, 4);
        for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = 0xFFFFFFFFu;
        return ImageLib::SavePngFile(folder + "/p.png", *image);
    }();
    (void)made;
    // The description names its pictures relative to the working folder.
    const kandrel::fuzz::WorkingFolder in_scratch(folder);
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".txt");
    Plinth::FontData font;
    font.Load(nullptr, path);
    return 0;
}
