/*
 * Checks the table of shared images behind FindOrLoadSharedImage: which requests meet in one
 * entry, when a file is read and when an entry is dropped. Handles count the references to their
 * entry. Losing the last one does not remove the entry at once; that waits for the clean-up after
 * an update or a direct call to CleanUpSharedImages. LoadingApp replaces file reading so that
 * loads can be counted or made to fail, and the last test reads a real file.
 */
#include <thread>

#include "app_fixture.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace {

using namespace apptest;

class SharedImagesTest : public AppTest {};

// Counts the files it is asked to load and gives each a fresh image.
struct LoadingApp : TestApp {
    Plinth::MemoryImage* LoadImageFile(const std::string& path, bool) override {
        // The path is noted before the outcome is chosen, so failed loads are counted too.
        loads.push_back(path);
        return failLoads ? nullptr : new Plinth::MemoryImage(this);
    }
    std::vector<std::string> loads;
    bool failLoads = false;
};

TEST_F(SharedImagesTest, NamesAndVariantsShareEntriesWhateverTheirCase) {
    LoadingApp app;
    bool loaded = false;
    // An entry is found by name and variant together, both without regard to case. Of the three
    // requests here, the first two share an entry and "small" gets its own, which means a second
    // load of the same picture.
    Plinth::SharedImageHandle a = app.FindOrLoadSharedImage("images/Flower.png", "big", &loaded);
    EXPECT_TRUE(loaded);
    Plinth::SharedImageHandle b = app.FindOrLoadSharedImage("IMAGES/flower.PNG", "BIG", &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(a.GetEntry(), b.GetEntry());
    EXPECT_EQ(a.GetEntry()->mRefCount, 2);
    Plinth::SharedImageHandle c = app.FindOrLoadSharedImage("images/flower.png", "small", nullptr);
    EXPECT_NE(c.GetEntry(), a.GetEntry());
    // The file is read with the letter case it was first asked with.
    EXPECT_EQ(app.loads, (std::vector<std::string>{"images/Flower.png", "images/flower.png"}));
    EXPECT_NE(a.GetImage(), nullptr);
    EXPECT_EQ(app.mRegisteredImages.size(), 2u);
}

// Another thread asking for a name while its first load is under way gets an entry with its image,
// never the entry without one.
TEST_F(SharedImagesTest, AnAskerDuringTheFirstLoadGetsTheImage) {
    struct App : LoadingApp {
        Plinth::MemoryImage* LoadImageFile(const std::string& path, bool commit) override {
            if (!asked) {
                // Set before the thread starts, so that its own load goes straight to the base
                // method and does not start another thread. The join holds the first load open
                // until the second request is answered; a lock kept across LoadImageFile and
                // needed by that request would hang here.
                asked = true;
                std::thread([this] { seen = FindOrLoadSharedImage("a.png", "", nullptr).GetImage(); }).join();
            }
            return LoadingApp::LoadImageFile(path, commit);
        }
        bool asked = false;
        Plinth::MemoryImage* seen = nullptr;
    } app;
    bool loaded = true;
    Plinth::SharedImageHandle first = app.FindOrLoadSharedImage("a.png", "", &loaded);
    EXPECT_NE(app.seen, nullptr);
    EXPECT_EQ(first.GetImage(), app.seen);
    EXPECT_FALSE(loaded);  // the other thread's image is the entry's
    // Both threads made an image, but only the one already in the entry stays registered; the
    // later one is discarded.
    EXPECT_EQ(app.mRegisteredImages.size(), 1u);
}

TEST_F(SharedImagesTest, BangNamesAreMadeNotLoadedAndFailuresAreNotRetried) {
    LoadingApp app;
    // Since every file load fails, the image for "!scratch" cannot have come from LoadImageFile.
    app.failLoads = true;
    Plinth::SharedImageHandle scratch = app.FindOrLoadSharedImage("!scratch", "", nullptr);
    EXPECT_NE(scratch.GetImage(), nullptr);
    EXPECT_TRUE(app.loads.empty());
    Plinth::SharedImageHandle missing = app.FindOrLoadSharedImage("missing.png", "", nullptr);
    EXPECT_EQ(missing.GetImage(), nullptr);
    bool loaded = true;
    // The failed entry is still held by the handle above, so this request finds it with its null
    // image and does not load again.
    Plinth::SharedImageHandle again = app.FindOrLoadSharedImage("Missing.PNG", "", &loaded);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(app.loads.size(), 1u);
}

TEST_F(SharedImagesTest, UnreferencedEntriesGoAfterTheNextUpdate) {
    LoadingApp app;
    {
        Plinth::SharedImageHandle a = app.FindOrLoadSharedImage("a.png", "", nullptr);
        Plinth::SharedImageHandle b = app.FindOrLoadSharedImage("b.png", "", nullptr);
        // This drops the only reference to a.png, which merely flags the table: both entries
        // remain until the update has run. The one for b.png survives that update because its
        // handle is still alive.
        a.Release();
        EXPECT_EQ(app.mSharedImages.size(), 2u);
        EXPECT_TRUE(app.mSharedImagesNeedCleanUp);
        app.RunOneUpdate();
        EXPECT_EQ(app.mSharedImages.size(), 1u);
        EXPECT_FALSE(app.mSharedImagesNeedCleanUp);
        EXPECT_EQ(app.mRegisteredImages.size(), 1u);
    }
    // The end of the block released b.png, and no update follows, so the clean-up is called
    // directly.
    app.CleanUpSharedImages();
    EXPECT_TRUE(app.mSharedImages.empty());
    EXPECT_TRUE(app.mRegisteredImages.empty());
}

TEST_F(SharedImagesTest, FilesAreReadIntoImagesAndMissingOnesGiveNone) {
    const std::string dir = kandrel::test::MakeTempDir();
    auto picture = ImageLib::NewImage(3, 2);
    // The last pixel of a picture 3 wide and 2 high; the unequal sides would reveal a swapped
    // width and height.
    picture->Row(1)[2] = 0xFF102030u;
    ASSERT_TRUE(ImageLib::SavePngFile(dir + "/pic.png", *picture));
    TestApp app;
    Plinth::SharedImageHandle h = app.FindOrLoadSharedImage(dir + "/pic.png", "", nullptr);
    ASSERT_NE(h.GetImage(), nullptr);
    EXPECT_EQ(h->GetWidth(), 3);
    EXPECT_EQ(h->GetHeight(), 2);
    // A missing file still yields a handle, so callers have to test GetImage before using it.
    Plinth::SharedImageHandle none = app.FindOrLoadSharedImage(dir + "/none.png", "", nullptr);
    EXPECT_EQ(none.GetImage(), nullptr);
}

}  // namespace
