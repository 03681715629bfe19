/*
 * Builds a scratch copy of the content pack and a process-wide skin on the first call; later calls
 * only return the stored path. The order matters: the folder is filled, it becomes the working
 * folder, the language, file and screen settings are made, and the skin is created last.
 */
#include "fuzz/game_pack.h"

#include <filesystem>

#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/working_folder.h"
#include "game/app/LanguageId.h"
#include "game/main/ContentCheck.h"

namespace kandrel::fuzz {

namespace {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
// The files a target may rewrite are copied; the pictures and sounds are only read.
constexpr const char* kCopied = "xml";

}  // namespace

const std::string& UseGamePack() {
    // If the setup throws, the static stays uninitialised and the next call repeats it, with
    // FreshFolder clearing the half-filled copy.
    static const std::string folder = [] {
        namespace fs = std::filesystem;
        namespace plinth = zelvo::plinth;
        const std::string copy = FreshFolder("program");
        // A relative link target resolves from the link's own folder, so KANDREL_PROGRAM_DIR must
        // be absolute.
        for (const auto& entry : fs::directory_iterator(KANDREL_PROGRAM_DIR)) {
            const fs::path to = fs::path(copy) / entry.path().filename();
            if (entry.path().filename() == kCopied)
                fs::copy(entry.path(), to, fs::copy_options::recursive);
            else
                fs::create_symlink(entry.path(), to);
        }
        // Entered before the settings because xml/resource.xml is a relative name.
        const WorkingFolder in_copy(copy);
        const std::string language = zelvo::kandrel::language_id();
        plinth::set_skin_file(zelvo::kandrel::skin_file_for(language));
        plinth::set_language(language);
        plinth::set_texts_file(zelvo::kandrel::texts_file_for(language));
        plinth::set_resources_file("xml/resource.xml");
        plinth::set_screen_size({kScreenWidth, kScreenHeight});
        // Lives as long as the skin that points at it.
        static plinth::ResourceManager resources(nullptr);
        plinth::create_skin_and_load(&resources, "Loading");
        plinth::skin()->load_resources("Common");
        return copy;
    }();
    return folder;
}

}  // namespace kandrel::fuzz
