// What the application asks of images, sound and music.
#include "engine/app/PlinthAppBase.h"

namespace Plinth {

DSoundManager* PlinthAppBase::NewSoundManager() { return nullptr; }
MusicInterface* PlinthAppBase::MakeMusicPlayer(platform::WindowHandle) { return nullptr; }
void PlinthAppBase::DeleteAudio() {}
void PlinthAppBase::HaltMusic() {}
void PlinthAppBase::StepMusicFades() {}
void PlinthAppBase::ApplyMusicVolume(double) {}
void PlinthAppBase::ApplyEffectsVolume(double) {}
void PlinthAppBase::HaltAllSoundInstances() {}

void PlinthAppBase::ApplyAllImageOptions() {}
void PlinthAppBase::FreeAllImageDisplayCaches() {}
void PlinthAppBase::FreeAllImageCaches() {}
void PlinthAppBase::CleanUpSharedImages() {}
void PlinthAppBase::DeleteSharedImages() {}
bool PlinthAppBase::Is3DTestPassed() { return false; }

}  // namespace Plinth
