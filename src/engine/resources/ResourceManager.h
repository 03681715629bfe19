#pragma once

namespace Plinth {

class PlinthAppBase;

// Loads and owns the images, fonts and sounds of resource groups. The application creates one and
// the UI framework replaces it with its own; the application deletes whichever it holds.
class ResourceManager {
 public:
  explicit ResourceManager(PlinthAppBase* app);
  virtual ~ResourceManager();
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  PlinthAppBase* mApp;
};

}  // namespace Plinth
