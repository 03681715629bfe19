/*
 * Checks that configuration text survives conversion, loading, editing and saving without silent
 * change. Most tests pass file text through LoadedStore, which writes it to a temporary directory,
 * loads it, and later saves beside it so that the output can be compared or loaded again. Failures
 * surface in three ways that the tests keep apart: a domain_error from a conversion, a false
 * result from load or save, and a message in the framework log. The last test works on the shared
 * store returned by config(), so it clears that store at the start and again before its final
 * check.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ConfigValue.h"
#include "framework/framework_env.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;
using zelvo::plinth::ConfigAttribute;
using zelvo::plinth::ConfigStore;

// Expected files are compared byte for byte, so the CR LF here is part of the expectation.
std::string Header() { return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"; }

// A store loaded from the given file text.
struct LoadedStore {
    ConfigStore store;
    // Initialised before the constructor body, which already writes into it. Input and output have
    // different names, so saving leaves the input intact and a test can load out.cfg.xml
    // afterwards.
    std::string dir = MakeTempDir("cfg");
    explicit LoadedStore(const std::string& text) {
        WriteFileBytes(dir + "/in.cfg.xml", text);
        // A fatal ASSERT cannot be used in a constructor, nor in saved(), which returns a string.
        // The syntax error test also goes through here, so load must return true for a file that
        // is only partly readable.
        EXPECT_TRUE(store.load(dir + "/in.cfg.xml"));
    }
    std::string saved() {
        EXPECT_TRUE(store.save(dir + "/out.cfg.xml"));
        return ReadFileBytes(dir + "/out.cfg.xml");
    }
};

// Turns success or failure into a string so both can be compared in the same way. Only
// std::domain_error is caught; another exception type escapes and fails the test.
std::string DomainErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::domain_error& e) {
        return e.what();
    }
    return "no error";
}

TEST(ConfigAttribute, ConversionsAreStrict) {
    struct Case {
        const char* text;
        const char* as_bool;  // "1", "0" or the error
        const char* as_int;
        const char* as_float;
    };
    const char* bad_bool = "Cannot convert value to bool";
    const char* bad_int = "Cannot convert value to Int";
    const char* bad_float = "Cannot convert value to float";
    // Each column holds either the converted value or the exact error message. "-7" is a valid int
    // and float but not a bool, and 99999999999 is too large for a 32-bit int yet still converts
    // to a float.
    const Case cases[] = {
        {"true", "1", bad_int, bad_float},
        {"false", "0", bad_int, bad_float},
        {"1", "1", "1", "1"},
        {"0", "0", "0", "0"},
        {" true", bad_bool, bad_int, bad_float},
        {"TRUE", bad_bool, bad_int, bad_float},
        {"yes", bad_bool, bad_int, bad_float},
        {"12abc", bad_bool, bad_int, bad_float},
        {"12 ", bad_bool, bad_int, bad_float},
        {" 12", bad_bool, bad_int, bad_float},
        {"-7", bad_bool, "-7", "-7"},
        {"0.032", bad_bool, bad_int, "0.032"},
        {"", bad_bool, bad_int, bad_float},
        {"99999999999", bad_bool, bad_int, "1e+11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ConfigAttribute a{std::string(c.text)};
        std::string b;
        // The lambda assigns b only if to_bool returns, so b is meaningful only when the message
        // is "no error".
        std::string message = DomainErrorOf([&] { b = a.to_bool() ? "1" : "0"; });
        EXPECT_EQ(message == "no error" ? b : message, c.as_bool);
        std::string i;
        message = DomainErrorOf([&] { i = std::to_string(a.to_int()); });
        EXPECT_EQ(message == "no error" ? i : message, c.as_int);
        std::string f;
        message = DomainErrorOf([&] {
            // The float is compared by writing it back through assign_float, so the expected text
            // has at most seven significant digits: 99999999999 comes back as 1e+11.
            ConfigAttribute back;
            back.assign_float(a.to_float());
            f = back.text();
        });
        EXPECT_EQ(message == "no error" ? f : message, c.as_float);
    }
}

TEST(ConfigAttribute, FloatsAreWrittenWithSevenSignificantDigits) {
    // Seven digits hide the rounding of a float: 0.032f is nearer 0.0320000015, but is written as
    // 0.032. Trailing zeros are left out, so 1.0f becomes "1".
    const std::pair<float, const char*> cases[] = {
        {0.032f, "0.032"}, {1.0f, "1"}, {0.25f, "0.25"}, {1.0f / 3.0f, "0.3333333"}, {-2.5f, "-2.5"}};
    for (const auto& [value, text] : cases) {
        ConfigAttribute a;
        a.assign_float(value);
        EXPECT_EQ(a.text(), text);
    }
}

TEST(ConfigStore, SavesElementsInPathOrderByteForByte) {
    ConfigStore store;
    // Elements are sorted by path on saving, so app and debug precede options although options was
    // set first. Attributes set in code keep their insertion order: music_volume stays ahead of
    // full_screen.
    store.set_int("options/@music_volume", 50);
    store.set_float("app/@dt", 0.032f);
    store.set_bool("options/@full_screen", true);
    store.add("debug/@cheats_enable", "false");
    const std::string path = MakeTempDir("cfg") + "/user.cfg.xml";
    ASSERT_TRUE(store.save(path));
    EXPECT_EQ(ReadFileBytes(path), Header() +
                                       "<root>\r\n"
                                       "  <app\r\n"
                                       "    dt=\"0.032\"/>\r\n"
                                       "  <debug\r\n"
                                       "    cheats_enable=\"false\"/>\r\n"
                                       "  <options\r\n"
                                       "    music_volume=\"50\"\r\n"
                                       "    full_screen=\"true\"/>\r\n"
                                       "</root>\r\n");
}

TEST(ConfigStore, AnExistingBooleanIsWrittenAsANumber) {
    // The attribute already exists here, so set_bool stores "1"; for a key it has to create, it
    // stores the word "true". get_bool accepts both forms.
    LoadedStore existing("<root><options full_screen=\"false\"/></root>");
    existing.store.set_bool("options/@full_screen", true);
    EXPECT_NE(existing.saved().find("full_screen=\"1\""), std::string::npos);
    EXPECT_TRUE(existing.store.get_bool("options/@full_screen", false));

    ConfigStore fresh;
    // The first call creates the attribute and the second overwrites it. Each check passes the
    // opposite value as the default, so falling back to the default would fail the test.
    fresh.set_bool("options/@full_screen", true);
    EXPECT_TRUE(fresh.get_bool("options/@full_screen", false));
    fresh.set_bool("options/@full_screen", false);
    EXPECT_FALSE(fresh.get_bool("options/@full_screen", true));
}

TEST(ConfigStore, LoadDropsTheRootNameAndOrdersAttributesByName) {
    // The attributes are in the order sound, music and must be saved as music, sound, since
    // loading sorts them by name. The root is called settings here but is written back as root.
    LoadedStore loaded(Header() +
                       "<settings>\r\n"
                       "  <options sound_volume=\"70\" music_volume=\"40\"/>\r\n"
                       "  <empty/>\r\n"
                       "  <app dt=\"0.01\"><inner x=\"1\"/></app>\r\n"
                       "</settings>\r\n");
    EXPECT_EQ(loaded.store.get_int("options/@music_volume", 0), 40);
    EXPECT_FLOAT_EQ(loaded.store.get_float("app/@dt", 0), 0.01f);
    // A nested element would be saved as one tag named "app/inner", whose end tag ends the file.
    EXPECT_FALSE(loaded.store.has("app/inner/@x"));
    // An element without attributes leaves nothing to save, so it is absent from the expected
    // output too.
    EXPECT_FALSE(loaded.store.has("empty/@x"));
    EXPECT_EQ(loaded.saved(), Header() +
                                  "<root>\r\n"
                                  "  <app\r\n"
                                  "    dt=\"0.01\"/>\r\n"
                                  "  <options\r\n"
                                  "    music_volume=\"40\"\r\n"
                                  "    sound_volume=\"70\"/>\r\n"
                                  "</root>\r\n");
}

TEST(ConfigStore, ASyntaxErrorKeepsWhatCameBefore) {
    // The end tag c does not match b, which stops the read. By then a and b are already stored,
    // while d comes after the error and is lost.
    LoadedStore loaded("<root><a x=\"1\"/><b y=\"2\"></c><d z=\"3\"/></root>");
    EXPECT_EQ(loaded.store.get_int("a/@x", 0), 1);
    EXPECT_EQ(loaded.store.get_int("b/@y", 0), 2);
    EXPECT_FALSE(loaded.store.has("d/@z"));

    ConfigStore store;
    // A file that cannot be opened makes load return false, but the old contents are cleared all
    // the same. Callers cannot count on keeping their values after a failed load.
    store.add("kept/@x", "1");
    EXPECT_FALSE(store.load(MakeTempDir("cfg") + "/missing.cfg.xml"));
    EXPECT_FALSE(store.has("kept/@x"));
}

// An element the writer would put out as other markup is dropped on reading, so a load and a save
// keep the file's structure and every other value.
TEST(ConfigStore, AnElementThatCannotBeSavedAsItReadsIsDroppedAndLogged) {
    // Quotes drop out of a name while the text inside them is kept, so the first entry is named ab
    // c<. The entities put markup characters into a name in the same way, and the nested element
    // gets the path a/b.
    const char* const elements[] = {"<a\"b c<\" x=\"1\"/>", "<a&amp;lt;b x=\"1\"/>", "<a&gt;b x=\"1\"/>",
                                    "<a&quot;b x=\"1\"/>",  "<a&cr;b x=\"1\"/>",     "<a><b x=\"1\"/></a>",
                                    "<\"?\"b x=\"1\"/>"};
    for (const char* element : elements) {
        SCOPED_TRACE(element);
        // A name with "<" also ends the read at its end tag, which the parser puts back.
        LoadedStore loaded(std::string("<root><debug y=\"2\"/>") + element + "</root>");
        ASSERT_EQ(loaded.store.elements().size(), 1u);
        EXPECT_EQ(loaded.store.get_int("debug/@y", 0), 2);
        loaded.saved();
        // Loading the output into a second store shows that it still parses and that no extra
        // element has appeared.
        ConfigStore back;
        ASSERT_TRUE(back.load(loaded.dir + "/out.cfg.xml"));
        EXPECT_EQ(back.get_int("debug/@y", 0), 2);
        EXPECT_EQ(back.elements().size(), 1u);
    }
    // An attribute whose name would split where it is saved goes alone; its element stays.
    LoadedStore attribute("<root><debug y=\"2\" x\"a b\"=\"3\"/></root>");
    // The quoted part joins the name, giving "xa b". Written out as it is, the space would divide
    // it into two names.
    EXPECT_EQ(attribute.store.elements().at("debug").size(), 1u);
    attribute.saved();
    ConfigStore back;
    ASSERT_TRUE(back.load(attribute.dir + "/out.cfg.xml"));
    EXPECT_EQ(back.elements().at("debug").size(), 1u);
    EXPECT_EQ(back.get_int("debug/@y", 0), 2);
    // The messages give the name as the store holds it, not as the file spells it, so the quotes
    // are gone and the nested element appears as a/b.
    const std::string log = kandrel::test::FrameworkLogText();
    EXPECT_NE(log.find("in.cfg.xml: attribute \"xa b\" of debug is dropped"), std::string::npos);
    EXPECT_NE(log.find("in.cfg.xml: element \"ab c<\" is dropped"), std::string::npos);
    EXPECT_NE(log.find("in.cfg.xml: element \"a/b\" is dropped"), std::string::npos);
}

TEST(ConfigStore, ReadsMissingKeysAsDefaultsWithoutStoringThem) {
    ConfigStore store;
    // A getter's default is only returned, not stored. It covers a missing key alone: a value that
    // is present but cannot be converted throws and stays in the store.
    EXPECT_EQ(store.get_int("a/@b", 7), 7);
    EXPECT_TRUE(store.get_bool("a/@c", true));
    EXPECT_FALSE(store.has("a/@b"));
    store.add("a/@b", "12abc");
    EXPECT_EQ(DomainErrorOf([&] { store.get_int("a/@b", 0); }), "Cannot convert value to Int");
    EXPECT_TRUE(store.has("a/@b"));
}

TEST(ConfigStore, ABadValueAtStartUpIsLoggedAndReplacedByTheDefault) {
    // All three values fail the strict conversion. The read_ functions log this and put the
    // default in the store, whereas the get_ functions throw.
    LoadedStore loaded("<root><app dt=\"fast\"/><options full_screen=\"TRUE\" music_volume=\"x\"/></root>");
    EXPECT_FLOAT_EQ(loaded.store.read_float("app/@dt", 0.032f), 0.032f);
    EXPECT_FALSE(loaded.store.read_bool("options/@full_screen", false));
    EXPECT_EQ(loaded.store.read_int("options/@music_volume", 50), 50);
    EXPECT_EQ(loaded.store.read_int("options/@missing", 3), 3);
    // The store's own getters still throw, but the repaired values no longer do.
    EXPECT_FLOAT_EQ(loaded.store.get_float("app/@dt", 0), 0.032f);
    EXPECT_EQ(loaded.store.get_int("options/@music_volume", 0), 50);
    // The message quotes the text as it was before the default replaced it.
    const std::string log = kandrel::test::FrameworkLogText();
    EXPECT_NE(log.find("Configuration value app/@dt=\"fast\" is not valid; the default is used"),
              std::string::npos);
    EXPECT_NE(log.find("options/@music_volume=\"x\""), std::string::npos);
}

TEST(ConfigStore, SaveEscapesValuesAndWritesARepeatedAttributeOnce) {
    // Two elements with the same path are merged into one. The first v wins, so it stays 1, and w
    // is added from the second.
    LoadedStore loaded("<root><a v=\"1\"/><a v=\"2\" w=\"3\"/></root>");
    EXPECT_EQ(loaded.store.get_int("a/@v", 0), 1);
    // The store holds the plain text; escaping is applied only in the saved file.
    loaded.store.add("user/@name", "Tom & \"Jerry\" <3>");
    const std::string saved = loaded.saved();
    EXPECT_EQ(saved, Header() +
                         "<root>\r\n"
                         "  <a\r\n"
                         "    v=\"1\"\r\n"
                         "    w=\"3\"/>\r\n"
                         "  <user\r\n"
                         "    name=\"Tom &amp; &quot;Jerry&quot; &lt;3&gt;\"/>\r\n"
                         "</root>\r\n");
    // The escaped file reads back to the same text.
    ConfigStore back;
    ASSERT_TRUE(back.load(loaded.dir + "/out.cfg.xml"));
    std::string name;
    // The loop keeps the last attribute's text, which is enough because user has only one.
    for (const auto& [key, value] : back.elements().at("user")) name = value.text();
    EXPECT_EQ(name, "Tom & \"Jerry\" <3>");
}

TEST(ConfigStore, AwkwardValuesComeBackByteForByteThroughSaveAndLoad) {
    // Literal "&cr;" and "&#13;" must come back as those characters, not as a carriage return. The
    // string with a NUL needs its length of 8 (3 + 1 + 4), or it would end at the NUL. The last
    // value is not valid UTF-8.
    const std::string values[] = {"\r\r\n",
                                  "\r\n",
                                  "a\r\nb",
                                  "\n\r",
                                  "\r",
                                  "\n",
                                  "\r\n\r\n\r",
                                  "&cr;",
                                  "&amp;\r\n",
                                  " lead and trail ",
                                  "\t\"<>&'",
                                  "&#13;",
                                  std::string("nul\0byte", 8),
                                  "\xff\x80"};
    for (const std::string& value : values) {
        // PrintToString makes control characters visible in the failure message.
        SCOPED_TRACE(testing::PrintToString(value));
        const std::string file = MakeTempDir("cfg") + "/out.cfg.xml";
        ConfigStore store;
        store.add("a/@v", value);
        ASSERT_TRUE(store.save(file));
        // Each load and save must keep the value, not only the first.
        for (int round = 0; round < 3; ++round) {
            ConfigStore back;
            ASSERT_TRUE(back.load(file));
            ASSERT_TRUE(back.has("a/@v"));
            EXPECT_EQ(back.elements().at("a").front().second.text(), value);
            // Saves over the file just read, so the next round starts from this round's output and
            // a gradual change would show up.
            ASSERT_TRUE(back.save(file));
        }
    }
}

TEST(ConfigStore, StoredLineBreaksReadAsBefore) {
    // A CR LF in a stored value has always read as one line feed, and a lone CR as itself.
    LoadedStore loaded("<root><a v=\"x\r\ny\rz\n\"/></root>");
    // A raw CR LF collapses to a line feed on loading, so a value that must keep its CR LF cannot
    // be saved with those bytes unescaped.
    EXPECT_EQ(loaded.store.elements().at("a").front().second.text(), "x\ny\rz\n");
}

TEST(ConfigStore, AFailedSaveKeepsTheOldFileAndSaysSo) {
    const std::string dir = MakeTempDir("cfg");
    ConfigStore store;
    store.add("a/@b", "1");
    // The folders do not exist and save does not create them, so it returns false.
    EXPECT_FALSE(store.save(dir + "/no/such/folder/x.cfg.xml"));
    EXPECT_NE(kandrel::test::FrameworkLogText().find("Cannot save configuration file " + dir),
              std::string::npos);
}

TEST(ConfigValue, StoresDefaultsOnlyForMissingKeys) {
    // ConfigValue objects are not handed a store; they use this shared one. The load below clears
    // whatever earlier tests left in it.
    ConfigStore& store = zelvo::plinth::config();
    store.load("");
    store.add("test/@bad", "nonsense");
    store.add("test/@present", "3");
    {
        // Constructing a value makes it take part in store_defaults while it lives. The keys
        // present and bad already exist, so their default of 9 must not be written, even though
        // "nonsense" is no valid int.
        zelvo::plinth::ConfigValue<int> present("test/@present", 9);
        zelvo::plinth::ConfigValue<int> bad("test/@bad", 9);
        zelvo::plinth::ConfigValue<float> added("test/@added", 0.5f);
        zelvo::plinth::ConfigValue<bool> flag("test/@flag", true);
        zelvo::plinth::ConfigValueReadOnly<bool> once("test/@once", true);
        store.store_defaults();
        EXPECT_EQ(store.get_int("test/@present", 0), 3);
        // Index 0 is test/@bad because it was added first.
        EXPECT_EQ(store.elements().at("test")[0].second.text(), "nonsense");
        EXPECT_FLOAT_EQ(store.get_float("test/@added", 0), 0.5f);
        // A default for a missing bool is stored as a word, as when set_bool creates a key.
        EXPECT_EQ(store.elements().at("test").back().second.text(), "true");
        EXPECT_TRUE(once.value());
        // The object has already given true, so this later change in the store must not reach it.
        store.set_bool("test/@once", false);
        EXPECT_TRUE(once.value());
    }
    // Values gone out of scope are no longer called.
    store.load("");
    store.store_defaults();
    EXPECT_EQ(store.elements().count("test"), 0u);
}

}  // namespace
