/*
 * Wraps SDL_mixer for the language's sound commands. A SoundDevice opens the mixer, and a global
 * array of SoundSample slots holds one loaded chunk each. The free functions map a program's sound
 * number, pan and volume onto a slot and mixer values. playSound packs the mixer channel and the
 * slot into one id, which isSoundPlaying unpacks. Music is a single global stream, separate from
 * the slots.
 */
#include "runtime/sound.h"

#include "files/archive.h"
#include "values/saturate.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

SoundDevice* soundDevice = nullptr;
SoundSample* soundSlots = nullptr;
Mix_Music* currentMusic = nullptr;

SoundDevice::SoundDevice() {
    // Opens 44.1 kHz, 16-bit little-endian stereo with a 256-sample buffer; the volumes are set
    // only when the open succeeds.
    if (Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 256) == 0) {
        Mix_Volume(-1, 128);
        Mix_VolumeMusic(64);
    }
}

SoundDevice::~SoundDevice() { Mix_CloseAudio(); }

SoundSample::~SoundSample() {
    if (sample != nullptr) Mix_FreeChunk(sample);
    sample = nullptr;
}

int SoundSample::load(const char* path) {
    if (sample != nullptr) Mix_FreeChunk(sample);
    // The freesrc argument 1 makes the mixer close the file stream. A failed load leaves sample
    // null, and play then returns -1.
    sample = Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
    return 1;
}

int SoundSample::play(int32_t pan, int32_t percent) {
    (void)pan;  // the mixer is driven without panning
    if (sample == nullptr) return -1;
    // A percent of 50 gives 64 of the mixer's 128.
    Mix_VolumeChunk(sample, percent * 128 / 100);
    // Channel -1 asks for the first free channel. The result is that channel, or -1.
    return Mix_PlayChannelTimed(-1, sample, 0, -1);
}

bool SoundSample::isPlaying(int32_t channel) const {
    return channel != -1 && Mix_Playing(channel) != 0;
}

int SoundSample::stop() {
    // Halts every mixer channel, not only the one this slot played on.
    Mix_HaltChannel(-1);
    return 1;
}

namespace {

// The slot a program's sound number addresses, or -1 for a number below 0,
// which names no slot.
int32_t slotFor(double soundNumber) {
    int32_t n = doubleToInt32(soundNumber);
    if (n < 0) return -1;
    // Numbers above the highest slot share it: 300 goes to slot 127.
    return n > SOUND_HIGHEST_SLOT ? SOUND_HIGHEST_SLOT : n;
}

int32_t volumePercent(double volume) {
    double percent = volume * 100;
    // 0.5 gives 50, 1.2 clamps to 100, and negative volumes give 0.
    if (percent >= 100) return 100;
    if (percent < 0) return 0;
    return doubleToInt32(percent);
}

int32_t panValue(double pan) {
    if (pan >= 1) return 255;
    // Pans beyond ±1 clamp to ±255.
    if (pan >= -1) return doubleToInt32(pan * 255);
    return -255;
}

}  // namespace

double loadSound(const RtString& fileName, double soundNumber, double unused) {
    (void)unused;
    int32_t slot = slotFor(soundNumber);
    if (soundSlots == nullptr || slot < 0) return 0;
    RtText path;
    path.get().assign(fileName);
    char* buffer = path.get().writableBuffer(256);
    resolveArchiveFile(primaryArchive, buffer, buffer);
    path.get().recountLength();
    return soundSlots[slot].load(path.cStr());
}

double playSound(double soundNumber, double pan, double volume) {
    int32_t pan255 = panValue(pan);
    int32_t percent = volumePercent(volume);
    int32_t slot = slotFor(soundNumber);
    if (soundSlots == nullptr || slot < 0) return -1;
    int channel = soundSlots[slot].play(pan255, percent);
    if (channel < 0) return channel;
    // A number above 127 reports 128 in the id, so ids stay distinct from
    // those of slot 127 itself.
    int32_t idNumber = doubleToInt32(soundNumber) > SOUND_HIGHEST_SLOT ? 128 : slot;
    // Channel 3 on slot 5 gives 3 + 256 * 5 = 1283.
    return channel + 256.0 * idNumber;
}

double isSoundPlaying(double soundId) {
    if (soundId < 0 || soundSlots == nullptr) return 0.0;
    // The low 8 bits are the channel: 1283 & 255 = 3. isPlaying looks only at the channel, so slot
    // 0 serves any id.
    int32_t channel = doubleToInt32(soundId) & 255;
    return soundSlots[0].isPlaying(channel) ? 1.0 : 0.0;
}

void stopAllSounds() {
    if (soundSlots == nullptr) return;
    // Each slot's stop halts every channel.
    for (int i = 0; i <= SOUND_HIGHEST_SLOT; ++i) soundSlots[i].stop();
}

void playMusic(const RtString& fileName) {
    if (currentMusic != nullptr) Mix_FreeMusic(currentMusic);
    // A failed load prints the mixer's error and leaves currentMusic null.
    currentMusic = Mix_LoadMUS(fileName.cStr());
    if (currentMusic != nullptr) {
        Mix_PlayMusic(currentMusic, -1);
        Mix_VolumeMusic(128);
    } else {
        std::puts("PLAYMUSIC:");
        std::puts(SDL_GetError());
    }
    Mix_VolumeMusic(128);
}

void stopMusic() {
    if (currentMusic != nullptr) Mix_FreeMusic(currentMusic);
    currentMusic = nullptr;
}

void setMusicVolume(double volume) {
    // A volume of 0.5 gives 64.
    Mix_VolumeMusic(doubleToInt32(volume * 128));
}
