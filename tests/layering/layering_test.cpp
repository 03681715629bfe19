// Every include in src/ points down the layers: a component's code includes its own headers and
// those of components on lower levels, never one beside it or above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The allowed-include matrix in its compact form: levels from the bottom up. A component may
// include any component on a lower level and itself; components sharing a level know nothing of
// each other.
const std::vector<std::vector<std::string>> kLevels = {
    {"platform"},
    {"zelvo"},
    {"engine/util", "engine/raster", "engine/imagelib"},
    {"engine/graphics"},
    {"engine/fonts"},
    {"engine/resources"},
    {"engine/audio"},
    {"engine/widgets"},
    {"engine/app"},
    {"engine/crash"},
    {"framework"},
    // The game's folders, from its plain data up to the program's entry.
    {"game/app", "game/descriptions"},
    {"game/board"},
    {"game/session"},
    {"game/controls"},
    {"game/tutorial"},
    {"game/levels"},
    {"game/screens"},
    {"game/main"},
};

// Upward includes inside the game that stay until the classes they join are parted by
// interfaces: each names the file, the header and why it reaches up.
struct Exception {
    const char* source;
    const char* target;
    const char* reason;
};
const Exception kExceptions[] = {
    {"game/session/Game.cpp", "game/levels/Level.h", "the game holds its running level"},
    {"game/session/Game.cpp", "game/levels/LevelFactory.h", "the game makes its levels"},
};

bool Excepted(const std::string& source, const std::string& target) {
    for (const Exception& e : kExceptions)
        if (source == e.source && target == e.target) return true;
    return false;
}

struct Component {
    std::string name;
    size_t level;
};

// The component a path below src/ belongs to: the longest listed prefix.
std::optional<Component> ComponentOf(const std::string& path) {
    std::optional<Component> best;
    for (size_t level = 0; level < kLevels.size(); ++level) {
        for (const std::string& name : kLevels[level]) {
            const bool inside = path.compare(0, name.size(), name) == 0 && path.size() > name.size() &&
                                path[name.size()] == '/';
            if (inside && (!best || name.size() > best->name.size())) best = Component{name, level};
        }
    }
    return best;
}

// Why an include of `target` from `source` (both below src/) is not allowed; empty when it is.
std::string Violation(const std::string& source, const std::string& target) {
    const auto from = ComponentOf(source);
    const auto to = ComponentOf(target);
    if (!from || !to) return "outside the layers";
    if (from->name == to->name || to->level < from->level) return "";
    return to->level == from->level ? "sideways" : "up";
}

fs::path SourceRoot() {
    const char* env = std::getenv("KANDREL_SOURCE_DIR");
    return fs::path(env && *env ? env : KANDREL_SOURCE_DIR) / "src";
}

// The project headers a file includes, as paths below src/. Includes written relative to the
// file's own folder are resolved; anything else (the system's headers) is left out.
std::vector<std::string> ProjectIncludes(const fs::path& root, const fs::path& file) {
    static const std::regex kInclude(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_search(line, m, kInclude)) continue;
        const std::string written = m[1];
        if (fs::exists(root / written)) {
            out.push_back(fs::path(written).lexically_normal().generic_string());
        } else if (const fs::path near = file.parent_path() / written; fs::exists(near)) {
            out.push_back(fs::relative(near, root).lexically_normal().generic_string());
        }
    }
    return out;
}

std::vector<fs::path> SourceFiles(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".inc"))
            files.push_back(entry.path());
    }
    return files;
}

TEST(Layering, TheMatrixAllowsDownAndForbidsSidewaysAndUp) {
    struct Case {
        const char* source;
        const char* target;
        const char* verdict;
    };
    const Case cases[] = {
        {"zelvo/file.cpp", "platform/system/file.h", ""},
        {"engine/graphics/DDImage.cpp", "engine/graphics/DDInterface.h", ""},
        {"engine/fonts/ImageFont.cpp", "engine/graphics/Font.h", ""},
        {"engine/crash/CrashReporter.cpp", "engine/app/PlinthAppBase.h", ""},
        {"game/board/Board.cpp", "framework/plinth/Control.h", ""},
        {"engine/graphics/DDImage.cpp", "engine/app/PlinthAppBase.h", "up"},
        {"engine/resources/ResourceManager.cpp", "engine/audio/DSoundManager.h", "up"},
        {"platform/window/window.cpp", "zelvo/log.h", "up"},
        {"engine/util/Buffer.cpp", "engine/raster/Rasterizer.h", "sideways"},
        {"engine/imagelib/PngFile.cpp", "engine/util/Buffer.h", "sideways"},
        {"framework/plinth/Control.cpp", "game/board/Board.h", "up"},
        {"tools/x.cpp", "engine/util/Buffer.h", "outside the layers"},
        {"game/levels/Level.cpp", "game/board/BoardManager.h", ""},
        {"game/board/BoardManager.cpp", "game/board/animations/ControllerList.h", ""},
        {"game/board/animations/ControllerList.cpp", "game/board/CellGrid.h", ""},
        {"game/board/Cell.cpp", "game/descriptions/BoardMap.h", ""},
        {"game/board/BoardIniter.cpp", "game/levels/Level.h", "up"},
        {"game/board/animations/Shake.cpp", "game/controls/BoardControl.h", "up"},
        {"game/session/Game.cpp", "game/screens/GameScreen.h", "up"},
        {"game/app/User.cpp", "game/descriptions/BoardMap.h", "sideways"},
        {"game/Stray.cpp", "game/app/User.h", "outside the layers"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Violation(c.source, c.target), c.verdict) << c.source << " -> " << c.target;
}

TEST(Layering, EverySourceFileBelongsToALayer) {
    const fs::path root = SourceRoot();
    ASSERT_TRUE(fs::is_directory(root / "engine")) << root;
    std::vector<std::string> strays;
    for (const fs::path& file : SourceFiles(root)) {
        const std::string path = fs::relative(file, root).generic_string();
        if (!ComponentOf(path)) strays.push_back(path);
    }
    EXPECT_EQ(strays, std::vector<std::string>{});
}

TEST(Layering, EveryIncludeInTheSourcesPointsDown) {
    const fs::path root = SourceRoot();
    std::vector<std::string> wrong;
    size_t checked = 0;
    for (const fs::path& file : SourceFiles(root)) {
        const std::string source = fs::relative(file, root).generic_string();
        for (const std::string& target : ProjectIncludes(root, file)) {
            ++checked;
            const std::string why = Violation(source, target);
            if (!why.empty() && !Excepted(source, target))
                wrong.push_back(source + " -> " + target + " (" + why + ")");
        }
    }
    EXPECT_GT(checked, 500u);  // the walk did find the sources
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

// An exception whose include has gone, or that no longer points up, is dropped from the list.
TEST(Layering, EveryExceptionIsAnUpwardIncludeStillThere) {
    const fs::path root = SourceRoot();
    for (const Exception& e : kExceptions) {
        EXPECT_EQ(Violation(e.source, e.target), "up") << e.source << " -> " << e.target;
        const auto targets = ProjectIncludes(root, root / e.source);
        EXPECT_NE(std::find(targets.begin(), targets.end(), e.target), targets.end())
            << e.source << " no longer includes " << e.target;
    }
}

}  // namespace
