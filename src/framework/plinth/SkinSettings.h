#pragma once
#include <string>

#include "framework/plinth/Point.h"

namespace zelvo::plinth {

class ResourceManager;
class Skin;

// Process-wide settings, set at start-up before the skin is created.
void set_skin_file(const std::string& file);
void set_language(const std::string& language);
const std::string& language();
void set_texts_file(const std::string& file);
void set_resources_file(const std::string& file);
const std::string& skin_file();
const std::string& texts_file();
const std::string& resources_file();
// The prefix of every file a skin key names.
const std::string& data_folder();

Point screen_size();
void set_screen_size(Point size);

// The current skin, or null before the first is created.
Skin* skin();
// A new skin from the current settings replaces (and deletes) the current one.
void create_skin(ResourceManager* resources);
void create_skin_and_load(ResourceManager* resources, const std::string& group);
// Deletes the skin and puts every setting back to its start value.
void reset_skin_settings();

}  // namespace zelvo::plinth
