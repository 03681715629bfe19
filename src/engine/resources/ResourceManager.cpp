#include "engine/resources/ResourceManager.h"

namespace Plinth {

ResourceManager::ResourceManager(PlinthAppBase* app) : mApp(app) {}
ResourceManager::~ResourceManager() = default;

}  // namespace Plinth
