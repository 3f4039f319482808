// Sound samples in 256 numbered slots and one piece of music at a time, all
// through the mixer library and its own audio thread.
#pragma once

#include "values/rt_string.h"

#include <cstdint>

struct Mix_Chunk;
struct _Mix_Music;

// Opens the mixer when constructed and closes it when destroyed.
class SoundDevice {
public:
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

private:
    int32_t word = 0;
};

// One slot: a loaded sample, or none.
class SoundSample {
public:
    SoundSample() = default;
    ~SoundSample();
    SoundSample(const SoundSample&) = delete;
    SoundSample& operator=(const SoundSample&) = delete;

    int load(const char* path);
    int play(int32_t pan, int32_t percent);
    bool isPlaying(int32_t channel) const;
    int stop();
    bool loaded() const { return sample != nullptr; }

private:
    Mix_Chunk* sample = nullptr;
};

constexpr int SOUND_SLOT_COUNT = 256;
// Programs address slots 0..127; a larger number means 127.
constexpr int32_t SOUND_HIGHEST_SLOT = 127;

extern SoundDevice* soundDevice;
extern SoundSample* soundSlots;  // SOUND_SLOT_COUNT slots
extern _Mix_Music* currentMusic;

double loadSound(const RtString& fileName, double soundNumber, double unused);
// Returns the sound id (channel + 256 x slot number) or -1.
double playSound(double soundNumber, double pan, double volume);
double isSoundPlaying(double soundId);
void stopAllSounds();
// The language's PLAYMUSIC: loops the file until replaced or stopped.
void playMusic(const RtString& fileName);
void stopMusic();
void setMusicVolume(double volume);
