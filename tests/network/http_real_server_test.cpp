// The download against a real HTTP server on 127.0.0.1 (the system Python's
// http.server, started for these tests): a small text and a 10 MB binary body
// byte-exact, and a missing file that leaves the old one alone.
#include "network/http_download.h"
#include "tests/network/net_test_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Declared here so posix_spawn can hand the server the test process's own environment.
extern char** environ;

namespace {

// Runs one Python http.server for the whole suite, serving a temporary folder. Each test gets its
// own folder, and the download goes into its "downloaded" file.
class RealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        served = new TempFolder;
        writeTextFile(served->file("small.txt"), SMALL_TEXT);
        // Seeding with 15 gives the same 10 MB every run. Each byte is the low 8 bits of one
        // generator output, so zeros, line ends and every byte value appear, and a body changed by
        // text handling would no longer match.
        std::mt19937 random(15);
        std::string big(10 * 1024 * 1024, '\0');
        for (char& byte : big) byte = char(random() & 0xFF);
        writeTextFile(served->file("big.bin"), big);

        port = freePort();
        std::string portArg = std::to_string(port);
        const char* argv[] = {WOBBET_SYSTEM_PYTHON, "-m", "http.server", portArg.c_str(), "--bind", "127.0.0.1",
                              "--directory", served->path().c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The server's output and request log go to /dev/null instead of into the test output.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // If the spawn fails, server becomes -1, so no test runs against it and TearDownTestSuite
        // kills nothing.
        if (posix_spawn(&server, WOBBET_SYSTEM_PYTHON, &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
            server = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        // The server is ready once it takes connections.
        ready = server > 0 && waitUntil([] { return RawPeer::connectTo(port).has_value(); }, 15000);
    }

    static void TearDownTestSuite() {
        if (server > 0) {
            // The child is reaped after SIGTERM, and only then is the folder it served deleted.
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        delete served;
        served = nullptr;
    }

    void SetUp() override {
        // A server that never took a connection within 15 s fails each test here with a message,
        // rather than leaving downloads to hang.
        ASSERT_TRUE(ready) << "the HTTP server did not start";
        // Every test starts from this known content, so MissingFileKeepsTheOldOne can tell whether
        // a failed download left the file untouched.
        writeTextFile(target, "old content\n");
    }

    static constexpr const char* SMALL_TEXT = "A small text file.\r\nSecond line\n\nand no line end at the end";
    static TempFolder* served;
    static pid_t server;
    static uint16_t port;
    static bool ready;

    TempFolder own;
    std::string target = own.file("downloaded");
};

TempFolder* RealServer::served = nullptr;
pid_t RealServer::server = -1;
uint16_t RealServer::port = 0;
bool RealServer::ready = false;

TEST_F(RealServer, SmallTextFile) {
    EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", "/small.txt", port, target.c_str()), 1);
    EXPECT_EQ(readTextFile(target), SMALL_TEXT);
}

TEST_F(RealServer, TenMegabyteBinaryBody) {
    EXPECT_EQ(httpGetToFile(nullptr, "localhost", "/big.bin", port, target.c_str()), 1);
    EXPECT_TRUE(readTextFile(target) == readTextFile(served->file("big.bin"))) << "the bodies differ";
}

TEST_F(RealServer, MissingFileKeepsTheOldOne) {
    // A missing file yields 0, and the earlier content must survive.
    EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", "/missing.txt", port, target.c_str()), 0);
    EXPECT_EQ(readTextFile(target), "old content\n");
}

}  // namespace
