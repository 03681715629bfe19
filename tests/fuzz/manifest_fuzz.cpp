// Resource manifests: parsed, then the group "G" loaded, with one small picture "p.png" and one
// font description "f.txt" beside the manifest for its entries to find.
#include "engine/graphics/SharedImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/resources/ResourceManager.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/working_folder.h"

#include <fstream>

namespace {

void MakeNeighbours(const std::string& folder) {
    static bool made = false;
    if (made) return;
    made = true;
    auto image = ImageLib::NewImage(4, 3);
    for (size_t i = 0; i < image->PixelCount(); ++i) image->bits[i] = 0xFF102030u + static_cast<uint32_t>(i);
    ImageLib::SavePngFile(folder + "/p.png", *image);
    std::ofstream(folder + "/f.txt") << "CreateLayer Main; LayerSetAscent Main 3;";
}

}  // namespace

KANDREL_FUZZ_TARGET(manifest) {
    const std::string folder = kandrel::fuzz::ScratchFolder();
    MakeNeighbours(folder);
    // The manifest names its files relative to the working folder.
    const kandrel::fuzz::WorkingFolder in_scratch(folder);
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".xml");
    Plinth::ResourceManager manager(nullptr);
    if (manager.LoadManifest(path)) manager.LoadGroup("G");
    return 0;
}
