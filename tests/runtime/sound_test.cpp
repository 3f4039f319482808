// Sound slots, ids and music through the mixer, with SDL's own headless
// drivers: "dummy" for ids and state, "disk" where the mixed output itself is
// checked.
#include "files/archive.h"
#include "runtime/sound.h"
#include "tests/support/child_process.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

void putLe16(std::string& s, uint16_t v) { s += char(v & 0xFF); s += char(v >> 8); }
void putLe32(std::string& s, uint32_t v) { putLe16(s, v & 0xFFFF); putLe16(s, v >> 16); }

// A 16-bit stereo PCM tone at 44100 Hz: a square wave of the given amplitude.
void writeToneWave(const std::string& path, double seconds, int16_t amplitude) {
    uint32_t frames = static_cast<uint32_t>(seconds * 44100);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        int16_t v = (i / 50) % 2 ? amplitude : static_cast<int16_t>(-amplitude);
        putLe16(data, static_cast<uint16_t>(v));
        putLe16(data, static_cast<uint16_t>(v));
    }
    std::string file = "RIFF";
    putLe32(file, 36 + static_cast<uint32_t>(data.size()));
    file += "WAVEfmt ";
    putLe32(file, 16);
    putLe16(file, 1);
    putLe16(file, 2);
    putLe32(file, 44100);
    putLe32(file, 44100 * 4);
    putLe16(file, 4);
    putLe16(file, 16);
    file += "data";
    putLe32(file, static_cast<uint32_t>(data.size()));
    file += data;
    writeTextFile(path, file);
}

// The device, the slots and an archive slot with no archive, as start-up
// makes them.
class SoundFixture : public ::testing::Test {
protected:
    void open(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        soundDevice = new SoundDevice();
        soundSlots = new SoundSample[SOUND_SLOT_COUNT];
        primaryArchive = createArchiveSlot();
    }
    void TearDown() override {
        stopMusic();
        delete[] soundSlots;
        soundSlots = nullptr;
        delete soundDevice;
        soundDevice = nullptr;
        releaseArchiveSlot(primaryArchive);
        SDL_Quit();
    }
    RtText text(const std::string& s) { return RtText(s.c_str()); }
    TempFolder folder;
};

TEST_F(SoundFixture, IdsSlotsAndPlayingState) {
    open("dummy");
    std::string tone = folder.file("tone.wav");
    writeToneWave(tone, 2.0, 8000);
    RtText name = text(tone);
    for (double n : {0.0, 3.0, 127.0, 200.0}) EXPECT_EQ(loadSound(name.get(), n, 0), 1.0);

    struct Case {
        double number;
        double expectedSlotInId;
    };
    for (Case c : std::vector<Case>{{3, 3}, {3.9, 3}, {0, 0}, {127, 127}, {200, 128}}) {
        double id = playSound(c.number, 0, 1);
        ASSERT_GE(id, 0) << c.number;
        int channel = static_cast<int>(id) & 255;
        EXPECT_EQ(id, channel + 256 * c.expectedSlotInId) << c.number;
        EXPECT_EQ(isSoundPlaying(id), 1.0) << c.number;
    }
    EXPECT_EQ(isSoundPlaying(-1), 0.0);

    stopAllSounds();
    EXPECT_EQ(isSoundPlaying(3 * 256), 0.0);
}

TEST_F(SoundFixture, EmptyOrNegativeSlotsPlayNothing) {
    open("dummy");
    EXPECT_EQ(playSound(5, 0, 1), -1);
    std::string tone = folder.file("tone.wav");
    writeToneWave(tone, 0.5, 8000);
    RtText name = text(tone);
    EXPECT_EQ(loadSound(name.get(), -1, 0), 0.0);
    EXPECT_EQ(playSound(-1, 0, 1), -1);
    EXPECT_EQ(playSound(-0.5, 0, 1), -1);  // truncates to slot 0, which is empty
    RtText missing = text(folder.file("missing.wav"));
    EXPECT_EQ(loadSound(missing.get(), 7, 0), 1.0);
    EXPECT_EQ(playSound(7, 0, 1), -1);
}

TEST_F(SoundFixture, VolumesGoToTheMixer) {
    open("dummy");
    std::string tone = folder.file("tone.wav");
    writeToneWave(tone, 1.0, 8000);
    RtText name = text(tone);
    loadSound(name.get(), 1, 0);
    Mix_Chunk* chunk = nullptr;
    struct Case {
        double volume;
        int chunkVolume;
    };
    for (Case c : std::vector<Case>{{0.5, 64}, {2, 128}, {-1, 0}, {0.333, 42}, {NAN, 0}, {1e300, 128}}) {
        double id = playSound(1, 0, c.volume);
        ASSERT_GE(id, 0);
        chunk = Mix_GetChunk(static_cast<int>(id) & 255);
        ASSERT_NE(chunk, nullptr);
        EXPECT_EQ(Mix_VolumeChunk(chunk, -1), c.chunkVolume) << c.volume;
        stopAllSounds();
    }

    setMusicVolume(0.2);
    EXPECT_EQ(Mix_VolumeMusic(-1), 25);
    setMusicVolume(NAN);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    RtText music = text(tone);
    playMusic(music.get());
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_NE(currentMusic, nullptr);
}

// Runs one of the SoundChild tests in a fresh process: the mixer library
// cannot be closed and run again without an audio device in one process.
ChildResult runChildTest(const std::string& name, const std::string& driver) {
    ChildOptions options;
    options.args = {"--gtest_filter=SoundChild." + name};
    options.env = {{"WOBBET_SOUND_CHILD", "1"}, {"SDL_AUDIODRIVER", driver}};
    // The program's own path: a checker that runs it (valgrind) cannot
    // start "/proc/self/exe", which names the checker.
    return runChild(std::filesystem::read_symlink("/proc/self/exe").string(), options);
}

#define SOUND_CHILD_ONLY() \
    if (!std::getenv("WOBBET_SOUND_CHILD")) GTEST_SKIP() << "runs in a child process of the SoundMessages tests"

TEST(SoundMessages, MissingMusicPrintsTheMixersError) {
    ChildResult r = runChildTest("MissingMusic", "dummy");
    EXPECT_EQ(r.exitStatus, 0) << r.out;
    std::vector<std::string> lines = splitLines(r.out);
    auto at = std::find(lines.begin(), lines.end(), "PLAYMUSIC:");
    ASSERT_NE(at, lines.end()) << r.out;
    ASSERT_NE(at + 1, lines.end());
    EXPECT_NE(at[1].find("no-such-music.mp3"), std::string::npos) << at[1];
}

TEST(SoundMessages, WithoutAnAudioDeviceCommandsGoOn) {
    ChildResult r = runChildTest("NoDevice", "no-such-driver");
    EXPECT_EQ(r.exitStatus, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos) << r.out;
}

TEST(SoundChild, MissingMusic) {
    SOUND_CHILD_ONLY();
    soundDevice = new SoundDevice();
    RtText name("no-such-music.mp3");
    playMusic(name.get());
    std::fflush(stdout);
    EXPECT_EQ(currentMusic, nullptr);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    delete soundDevice;
    soundDevice = nullptr;
}

TEST(SoundChild, NoDevice) {
    SOUND_CHILD_ONLY();
    TempFolder folder;
    soundDevice = new SoundDevice();
    soundSlots = new SoundSample[SOUND_SLOT_COUNT];
    primaryArchive = createArchiveSlot();
    std::string tone = folder.file("tone.wav");
    writeToneWave(tone, 0.1, 8000);
    RtText name(tone.c_str());
    EXPECT_EQ(loadSound(name.get(), 1, 0), 1.0);
    EXPECT_EQ(playSound(1, 0, 1), -1);
    EXPECT_EQ(isSoundPlaying(256), 0.0);
    stopAllSounds();
    setMusicVolume(0.5);
    playMusic(name.get());
    delete[] soundSlots;
    soundSlots = nullptr;
    delete soundDevice;
    soundDevice = nullptr;
    releaseArchiveSlot(primaryArchive);
}

// Peak of the absolute 16-bit sample values in a stretch of raw output.
int peak(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int best = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i) best = std::max(best, std::abs(int(samples[i])));
    return best;
}

std::vector<int16_t> readRaw(const std::string& path) {
    std::string bytes = readTextFile(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST_F(SoundFixture, PlayedSampleAndLoopingMusicReachTheOutput) {
    std::string raw = folder.file("out.raw");
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    open("disk");
    std::string tone = folder.file("tone.wav");
    writeToneWave(tone, 0.05, 16000);
    RtText name = text(tone);
    loadSound(name.get(), 2, 0);
    ASSERT_GE(playSound(2, 0, 0.5), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stopAllSounds();
    // The music is a 50 ms tone; looping keeps it going far past its length.
    RtText music = text(tone);
    playMusic(music.get());
    setMusicVolume(0.25);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Mix_CloseAudio();

    std::vector<int16_t> samples = readRaw(raw);
    ASSERT_GT(samples.size(), 44100u);  // over 0.5 s of stereo output
    // The sample at half volume: 16000 x 64 / 128.
    int first = peak(samples, 0, samples.size() / 3);
    EXPECT_NEAR(first, 8000, 200);
    // The music at 32/128 of full scale, still playing in the last stretch.
    size_t tailFrom = samples.size() - samples.size() / 6;
    EXPECT_NEAR(peak(samples, tailFrom, samples.size()), 4000, 200);
}

}  // namespace
