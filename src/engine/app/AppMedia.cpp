// What the application asks of images, sound and music.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/FModMusicInterface.h"
#include "engine/audio/MusicInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/Strings.h"

namespace Plinth {

namespace {
// The audio layer only needs something that names the window.
AudioWindow AudioWindowOf(platform::WindowHandle window) {
    return window ? reinterpret_cast<AudioWindow>(static_cast<uintptr_t>(window)) : nullptr;
}
}  // namespace

DSoundManager* PlinthAppBase::NewSoundManager() {
    return new DSoundManager(mSoundOff ? nullptr : AudioWindowOf(mMainWindow), mUseFModMusic);
}

MusicInterface* PlinthAppBase::MakeMusicPlayer(platform::WindowHandle) {
    if (mSoundOff) return new MusicInterface;
    if (mUseFModMusic) return new FModMusicInterface(AudioWindowOf(mInvisibleWindow));
    return new BassMusicInterface(AudioWindowOf(mInvisibleWindow));
}

void PlinthAppBase::DeleteAudio() {
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;
}

void PlinthAppBase::HaltMusic() {
    if (mMusicInterface) mMusicInterface->HaltAll();
}

void PlinthAppBase::StepMusicFades() {
    if (mMusicInterface) mMusicInterface->StepFades();
}

void PlinthAppBase::ApplyMusicVolume(double volume) {
    if (mMusicInterface) mMusicInterface->SetMusicVolume(volume);
}

void PlinthAppBase::ApplyEffectsVolume(double volume) {
    if (mSoundManager) mSoundManager->SetVolume(volume);
}

void PlinthAppBase::SetSoundWindow(bool windowed) {
    if (mSoundManager && !mSoundOff)
        mSoundManager->SetCooperativeWindow(AudioWindowOf(mMainWindow), windowed);
}

void PlinthAppBase::HaltAllSoundInstances() {
    if (mSoundManager) mSoundManager->HaltAllInstances();
}

void PlinthAppBase::PlaySoundEffectPanned(int soundId, int pan) {
    if (!mSoundManager) return;
    SoundInstance* instance = mSoundManager->CreateInstance(soundId);
    if (!instance) return;
    instance->SetPan(pan);
    instance->Start(false, true);
}

void PlinthAppBase::PlaySoundEffect(int soundId) {
    if (!mSoundManager) return;
    if (SoundInstance* instance = mSoundManager->CreateInstance(soundId)) instance->Start(false, true);
}

double PlinthAppBase::SystemVolumeLevel() {
    return mSoundManager ? mSoundManager->GetSystemWaveVolume() : 0.0;
}

void PlinthAppBase::ChangeSystemVolume(double volume) {
    if (mSoundManager) mSoundManager->SetSystemWaveVolume(volume);
}

// Images. The registered set and the shared table change under the display lock, because the
// loading thread creates images too; before the display exists the application's own lock serves.

CriticalSection& PlinthAppBase::ImageLock() { return mDDInterface ? mDDInterface->mLock : mImageLock; }

void PlinthAppBase::ApplyAllImageOptions() {
    ScopedLock lock(ImageLock());
    for (MemoryImage* image : mRegisteredImages) image->ApplyDeferredOptions();
}

void PlinthAppBase::FreeAllImageDisplayCaches() {
    ScopedLock lock(ImageLock());
    for (MemoryImage* image : mRegisteredImages) image->FreeDisplayCaches();
}

void PlinthAppBase::FreeAllImageCaches() {
    ScopedLock lock(ImageLock());
    for (MemoryImage* image : mRegisteredImages) image->FreeAllCaches();
}

// Images live on the display once it is open. Before that no surface can be made, and a display
// image whose surface draw fails would lose its picture, so a memory image serves instead.
MemoryImage* PlinthAppBase::NewDisplayImage() {
    if (mDDInterface && mDDInterface->mInitialized) return new DDImage(mDDInterface.get());
    return new MemoryImage(this);
}

MemoryImage* PlinthAppBase::AdoptImageFile(ImageLib::Image& file, bool analyse) {
    MemoryImage* image = NewDisplayImage();
    image->TakePixels(file, analyse);
    return image;
}

MemoryImage* PlinthAppBase::LoadImageFile(const std::string& path, bool analyse) {
    std::unique_ptr<ImageLib::Image> file = ImageLib::LoadImageFile(path, true);
    return file ? AdoptImageFile(*file, analyse) : nullptr;
}

SharedImageHandle PlinthAppBase::FindOrLoadSharedImage(const std::string& name, const std::string& variant,
                                                       bool* loadedNow) {
    // A name starting with '!' is an image the program fills itself; anything else is a file.
    return FindOrMakeSharedImage(name, variant, loadedNow, [&] {
        return (!name.empty() && name[0] == '!') ? NewDisplayImage() : LoadImageFile(name, false);
    });
}

SharedImageHandle PlinthAppBase::FindOrAdoptSharedImage(const std::string& name, const std::string& variant,
                                                        ImageLib::Image& file, bool* loadedNow) {
    return FindOrMakeSharedImage(name, variant, loadedNow, [&] { return AdoptImageFile(file, false); });
}

SharedImageHandle PlinthAppBase::FindOrMakeSharedImage(const std::string& name, const std::string& variant,
                                                       bool* loadedNow,
                                                       const std::function<MemoryImage*()>& make) {
    const std::pair<std::string, std::string> key{UppercaseCopy(name), UppercaseCopy(variant)};
    {
        ScopedLock lock(ImageLock());
        auto it = mSharedImages.find(key);
        if (it != mSharedImages.end()) {
            if (loadedNow) *loadedNow = false;
            return SharedImageHandle(&it->second);
        }
    }
    // The image is made without the lock, so drawing goes on meanwhile; the entry appears with its
    // image. Of two threads loading the same name at once, the first to insert it keeps its image.
    MemoryImage* image = make();
    ScopedLock lock(ImageLock());
    auto [it, inserted] = mSharedImages.try_emplace(key);
    if (inserted)
        it->second.mImage = image;
    else
        delete image;
    if (loadedNow) *loadedNow = inserted;
    return SharedImageHandle(&it->second);
}

MemoryImage* PlinthAppBase::CopyImageRegion(Image* image, const Rect& rect) {
    MemoryImage* copy = NewDisplayImage();
    copy->Allocate(rect.mWidth, rect.mHeight);
    if (auto* source = dynamic_cast<MemoryImage*>(image)) {
        // Drawn onto a clear image every pixel would be blended (white comes out as 254): a copy
        // takes the pixels themselves. What lies outside the source stays clear.
        std::vector<uint32_t> pixels(static_cast<size_t>(copy->GetWidth()) * copy->GetHeight(), 0);
        const Rect area = rect.Intersection(Rect(0, 0, source->GetWidth(), source->GetHeight()));
        // A palette image is read through its palette, so the source keeps its small form.
        const bool palette = source->HasPaletteForm() && !source->PeekPixels();
        const uint32_t* from = palette || area.IsEmpty() ? nullptr : source->GetPixels();
        if (palette || from) {
            for (int y = 0; y < area.mHeight; ++y) {
                const size_t in = static_cast<size_t>(area.mY + y) * source->GetWidth() + area.mX;
                uint32_t* out = pixels.data() +
                                static_cast<size_t>(area.mY - rect.mY + y) * copy->GetWidth() +
                                (area.mX - rect.mX);
                for (int x = 0; x < area.mWidth; ++x)
                    out[x] = palette ? source->PeekPalette()[source->PeekIndices()[in + x]] : from[in + x];
            }
        }
        copy->SetPixels(pixels.data(), copy->GetWidth(), copy->GetHeight(), true);
    } else {
        Graphics g(copy);
        g.DrawImageAt(image, -rect.mX, -rect.mY);
    }
    copy->CopyCelLayoutFrom(*image);
    return copy;
}

MemoryImage* PlinthAppBase::DuplicateImage(Image* image) {
    return CopyImageRegion(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void PlinthAppBase::CleanUpSharedImages() {
    ScopedLock lock(ImageLock());
    if (!mSharedImagesNeedCleanUp) return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount == 0) {
            delete it->second.mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
    mSharedImagesNeedCleanUp = false;
}

void PlinthAppBase::DeleteSharedImages() {
    ScopedLock lock(ImageLock());
    for (auto& [key, entry] : mSharedImages) {
        delete entry.mImage;
        entry.mImage = nullptr;
    }
    mSharedImages.clear();
}

}  // namespace Plinth
