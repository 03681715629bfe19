/*
 * Resolves the language code and caches it in a function-local string, where empty means not read
 * yet. The fallback is cached too, so a corrected file is noticed only after forget_language_id().
 */
#include "game/app/LanguageId.h"

#include <algorithm>
#include <cctype>

#include "framework/plinth/XmlProperties.h"
#include "game/app/DataPaths.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const char* const kLanguageKey = "language/@lang";
const char* const kDefaultLanguage = "en";

// The code names folders and files, so it is a plain name: never a path.
bool plain_name(const std::string& code) {
    // all_of accepts an empty string, hence the separate test; "pt-BR" passes, "../en" fails at
    // its first dot.
    return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) {
        // Without the cast, a byte above 127 may be a negative char, which is undefined behaviour
        // for std::isalnum.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

std::string& kept_language() {
    static std::string language;
    return language;
}

}  // namespace

std::string read_language_id(const std::string& file) {
    plinth::XmlProperties properties;
    if (properties.load(file) && properties.has(kLanguageKey) && plain_name(properties[kLanguageKey]))
        return properties[kLanguageKey];
    log_write_string(warning_log(),
                     "No language in " + file + "; the language is \"" + kDefaultLanguage + "\"");
    return kDefaultLanguage;
}

const std::string& language_id() {
    std::string& language = kept_language();
    if (language.empty()) language = read_language_id(data_folder() + "/language_id.xml");
    return language;
}

void forget_language_id() { kept_language().clear(); }

}  // namespace zelvo::kandrel
