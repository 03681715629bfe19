// The content generator: writes every binary file of the pack into the program folder from the
// recipes in the manifest and the sound list; optionally a contact sheet of the whole pack.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "art.h"
#include "contact_sheet.h"
#include "engine/resources/XMLParser.h"
#include "image_font.h"
#include "synth.h"
#include "tracker.h"
#include "tutorial_board.h"

namespace fs = std::filesystem;
using namespace contentgen;

namespace {

struct Options {
    std::string program;  // the program folder
    std::string sounds;   // the sound recipe list
    std::string sheet;    // contact sheet to write, optional
};

// The fallback stands in only for a missing attribute; one that is present but empty gives an
// empty string.
std::string Attr(const Plinth::XMLToken& t, const std::string& name, const std::string& fallback = "") {
    const auto it = t.attributes.find(name);
    return it == t.attributes.end() ? fallback : it->second;
}

// Empty items between separators are kept, but one at the end is not: "a::b" gives three items,
// "a:" gives one, and an empty text gives none.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) out.push_back(item);
    return out;
}

bool MakeParent(const std::string& file) {
    std::error_code ec;
    fs::create_directories(fs::path(file).parent_path(), ec);
    // A folder that already exists is no error, so only a real failure to create one gives false.
    return !ec;
}

bool WriteBytes(const std::string& file, const std::string& bytes) {
    if (!MakeParent(file)) return false;
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Also false when the file could not be opened, since writing to a failed stream does nothing
    // and keeps its state.
    return bool(out);
}

// One image: cels of the recipe's cel size laid out in the manifest's rows and columns.
bool WriteImage(const Plinth::XMLToken& t, const std::string& file, std::string& error) {
    const std::string art = Attr(t, "art");
    int w = 0, h = 0;
    if (std::sscanf(Attr(t, "size").c_str(), "%d %d", &w, &h) != 2 || w <= 0 || h <= 0 || art.empty()) {
        error = "an image needs art and size";
        return false;
    }
    // atoi gives 0 for text that is not a number, so a bad or negative count falls back to one row
    // or column.
    const int rows = std::max(1, std::atoi(Attr(t, "rows", "1").c_str()));
    const int cols = std::max(1, std::atoi(Attr(t, "cols", "1").c_str()));
    Canvas image(w * cols, h * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Cels are numbered along the rows: with 2 rows and 3 columns, row 1 and column 2 is
            // cel 5 of 6.
            ArtRequest request{Split(art, ':'), r * cols + c, rows * cols};
            // Each cel is drawn on a canvas of its own, so neither its art nor its shadow can
            // spill into the neighbouring cel.
            Canvas cel(w, h);
            if (!DrawArt(request, cel)) {
                error = "unknown art '" + art + "' (known: " + KnownRecipes() + ")";
                return false;
            }
            if (Attr(t, "shadow") == "1") cel.DropShadow(2, 3, 2, 0.45f);
            image.Draw(cel, c * w, r * h);
        }
    auto pixels = image.ToImage();
    // The game reads every picture at each start: rows stored unfiltered read fastest.
    if (!MakeParent(file) || !pixels ||
        !ImageLib::SavePngFile(file, *pixels, ImageLib::PngRows::Unfiltered)) {
        error = "cannot write";
        return false;
    }
    return true;
}

bool WriteFont(const Plinth::XMLToken& t, const std::string& file, std::string& error) {
    FontRecipe recipe;
    recipe.face = Attr(t, "face", recipe.face);
    recipe.pixels = std::atoi(Attr(t, "px", "16").c_str());
    recipe.outline = std::atoi(Attr(t, "outline", "2").c_str());
    recipe.ink = Attr(t, "ink", "");
    recipe.halo = Attr(t, "halo", "");
    if (!MakeParent(file)) return false;
    // WriteImageFont appends .png and .txt itself, so the extension is cut off: "fonts/a.txt"
    // becomes "fonts/a". A name without a dot is kept whole.
    const std::string base = file.substr(0, file.rfind('.'));
    return WriteImageFont(base, recipe, error);
}

// One image or font of the manifest and its outcome. Only the worker that claimed a job writes its
// error and done, and they are read after the threads have joined, so they need no lock.
struct Job {
    Plinth::XMLToken token;
    std::string file;
    int line = 0;
    std::string error;
    bool done = false;
};

// Walks the manifest and writes each image and font it declares, a few at a time.
bool WriteManifestFiles(const Options& o, ContactSheet& sheet) {
    Plinth::XMLParser parser;
    const std::string manifest = o.program + "/xml/resource.xml";
    if (!parser.OpenFile(manifest)) {
        std::fprintf(stderr, "contentgen: cannot open %s\n", manifest.c_str());
        return false;
    }
    std::string defaultPath;
    std::vector<Job> jobs;
    Plinth::XMLToken t;
    while (parser.ReadNext(t)) {
        if (t.kind != Plinth::XMLToken::StartTag) continue;
        // The folder applies to the entries that follow, until the next SetDefaults with a path:
        // after path="images", an image "a.png" goes to images/a.png below the program folder.
        if (t.value == "SetDefaults" && t.attributes.count("path")) defaultPath = Attr(t, "path") + "/";
        if (t.value != "Image" && t.value != "Font") continue;
        const std::string path = Attr(t, "path");
        // Entries with no path or with one that starts with "!" never become jobs, so they are
        // neither written nor reported.
        if (path.empty() || path[0] == '!') continue;
        // The line number is kept now, because the parser will have read to the end by the time a
        // failure is printed.
        jobs.push_back({t, o.program + "/" + defaultPath + path, parser.Line(), std::string(), false});
    }
    bool ok = true;
    // A parse error makes the run fail, but the entries read before it are still written.
    if (parser.HasFailed()) {
        std::fprintf(stderr, "contentgen: %s\n", parser.ErrorText().c_str());
        ok = false;
    }
    // Each job writes its own files, so the order of work does not change a byte.
    std::atomic<size_t> next{0};
    // The atomic counter hands out each index once, so no two workers get the same job. The
    // references into jobs stay valid because the list is complete before the first thread starts.
    auto worker = [&jobs, &next] {
        for (size_t i = next++; i < jobs.size(); i = next++) {
            Job& j = jobs[i];
            j.done = j.token.value == "Image" ? WriteImage(j.token, j.file, j.error)
                                              : WriteFont(j.token, j.file, j.error);
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the number is unknown; the outer max still leaves one
    // worker.
    const unsigned count = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(worker);
    for (std::thread& thread : threads) thread.join();
    // The sheet is filled here, after the join and in manifest order, so its order doesn't depend
    // on which worker finished first and only one thread touches it.
    for (const Job& j : jobs) {
        const std::string path = Attr(j.token, "path");
        if (!j.done) {
            std::fprintf(stderr, "contentgen: %s line %d: %s: %s\n", manifest.c_str(), j.line, path.c_str(),
                         j.error.c_str());
            ok = false;
            continue;
        }
        // An entry without an id is labelled with its path.
        const std::string id = Attr(j.token, "id", path);
        if (j.token.value == "Image")
            sheet.AddImage(id, j.file);
        else
            sheet.AddFont(id + " (" + Attr(j.token, "face") + ", " + Attr(j.token, "px") + " px)", j.file);
    }
    return ok;
}

// Each line: sound key (below data/sounds), kind, frequency, seconds; "#" starts a comment.
bool WriteSounds(const Options& o) {
    std::ifstream in(o.sounds);
    if (!in) {
        std::fprintf(stderr, "contentgen: cannot open %s\n", o.sounds.c_str());
        return false;
    }
    std::string line;
    bool ok = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key, kind;
        double hz = 0, seconds = 0;
        // A line with a missing field, or a length outside 0 to 5 seconds (0 excluded, 5 allowed),
        // is reported and skipped; the later lines are still written, but the result is false.
        if (!(words >> key >> kind >> hz >> seconds) || seconds <= 0 || seconds > 5) {
            std::fprintf(stderr, "contentgen: bad sound line '%s'\n", line.c_str());
            ok = false;
            continue;
        }
        // The write stands left of "&& ok", so an earlier failure doesn't keep the later sounds
        // from being written.
        ok =
            WriteBytes(o.program + "/data/sounds/" + key + ".wav", WaveFile(Synthesise(kind, hz, seconds))) &&
            ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Arguments are read in pairs: an unknown flag is passed over together with its value, and a
    // last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--program")
            o.program = argv[i + 1];
        else if (flag == "--sounds")
            o.sounds = argv[i + 1];
        else if (flag == "--sheet")
            o.sheet = argv[i + 1];
    }
    if (o.program.empty() || o.sounds.empty()) {
        std::fprintf(stderr, "usage: contentgen --program DIR --sounds FILE [--sheet PNG]\n");
        // Exit code 2 means wrong arguments; 1, at the end, means that some output failed.
        return 2;
    }
    ContactSheet sheet;
    // This has to run before sheet.Write below, as it is what fills the sheet.
    bool ok = WriteManifestFiles(o, sheet);
    // Each step is called before ok is tested, so one run tries all the outputs and reports as
    // many failures as it can.
    ok = WriteSounds(o) && ok;
    ok = WriteBytes(o.program + "/data/music/meadow.mod", MeadowModule()) && ok;
    const std::string board = o.program + "/data/tutorial/board.dat";
    ok = MakeParent(board) && WriteTutorialBoard(board) && ok;
    if (!o.sheet.empty() && !sheet.Write(o.sheet)) {
        std::fprintf(stderr, "contentgen: cannot write %s\n", o.sheet.c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}
