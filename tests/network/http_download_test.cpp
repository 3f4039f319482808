// The download against a server scripted here, one connection a case: the
// exact request, header ends however the bytes are cut, the status and the
// framing of the body, silence, refused input, answers without end or over
// the size cap, and targets that cannot be written. Every failure must leave
// the old file exactly as it was.
#include "network/http_download.h"
#include "network/http_response.h"
#include "network/net_commands.h"
#include "tests/network/net_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/peak_memory.h"
#include "tests/support/write_faults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <sys/stat.h>
#include <thread>

namespace {

// Written before each case; every failing case checks the target still holds exactly this.
const std::string OLD_CONTENT = "old content\n";

// Bytes the server sends after a pause.
struct Step {
    // Milliseconds slept before these bytes are sent.
    int pauseMs;
    std::string bytes;
};

struct ScriptCase {
    const char* name;
    std::string path;
    std::vector<Step> answer;
    // httpGetToFile's return: 1 on success, 0 on failure.
    int expected;
    std::optional<std::string> content;  // the file afterwards; none: the old content kept
    bool holdOpen = false;               // wait for the client to close instead of closing
    // Passed to the client as its inactivity time-out.
    int inactivityMs = 3000;
};

std::string requestFor(const std::string& path) {
    // The client's request must match these bytes exactly, header order and spelling included.
    return "GET " + path + " HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\nUser-Agent: Quorvel game\r\n\r\n";
}

// Serves one connection on its own thread: reads the request up to its
// empty line, answers by the script, sends the endless bytes again and again
// until the client goes when there are any, then closes or waits for the
// client to.
class ScriptedServer {
public:
    // The thread is the last member declared, so it starts only after host, endless, received and
    // accepted are initialised; declaring it earlier would let serve use members not yet built.
    explicit ScriptedServer(std::vector<Step> answer, bool holdOpen = false, int acceptMs = 3000,
                            std::string endless = std::string())
        : endless(endless.begin(), endless.end()),
          thread([this, answer = std::move(answer), holdOpen, acceptMs] { serve(answer, holdOpen, acceptMs); }) {}
    // Joining here keeps the thread from outliving the members it uses.
    ~ScriptedServer() { finish(); }
    uint16_t port() const { return host.port(); }
    // The request as it came; waits for the connection to be done with.
    std::string request() {
        // Joins first, so the request is complete and no longer being written.
        finish();
        return received;
    }
    bool connected() {
        // Waits for the thread, so a client that never connects costs the full acceptMs before
        // this returns false.
        finish();
        return accepted;
    }

private:
    void serve(const std::vector<Step>& answer, bool holdOpen, int acceptMs) {
        std::optional<RawPeer> peer = host.accept(acceptMs);
        // No connection within acceptMs: accepted stays false and received stays empty.
        if (!peer) return;
        accepted = true;
        // Reads one byte at a time until the last four are CRLF CRLF. A read that gets nothing
        // within 3 s ends the serve with what came so far, which request() then returns.
        while (received.size() < 4 || received.compare(received.size() - 4, 4, "\r\n\r\n") != 0) {
            Bytes byte = peer->readRaw(1, 3000);
            if (byte.empty()) return;
            received.push_back(char(byte[0]));
        }
        for (const Step& step : answer) {
            std::this_thread::sleep_for(std::chrono::milliseconds(step.pauseMs));
            // A failed send means the client is gone, so the rest of the script is dropped.
            if (!peer->send(Bytes(step.bytes.begin(), step.bytes.end()))) return;
        }
        if (!endless.empty()) {
            // Resends until a send fails, that is until the client has closed.
            while (peer->send(endless)) {
            }
        }
        // Holding the connection open means a client that waits for the close to end the body only
        // stops through its own time-out.
        if (holdOpen) peer->waitClosed(10000);
    }
    void finish() {
        // The joinable check lets request(), connected() and the destructor all call this.
        if (thread.joinable()) thread.join();
    }

    RawHost host;
    const Bytes endless;
    std::string received;
    bool accepted = false;
    std::thread thread;
};

class HttpDownload : public ::testing::Test {
protected:
    // Also called again for each case inside the looping tests, so every case starts from the old
    // content.
    void SetUp() override { writeTextFile(target, OLD_CONTENT); }

    // Only the target is left in its folder: no new file stays behind.
    void expectOnlyTarget() {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.path().c_str());
        ASSERT_NE(dir, nullptr);
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        EXPECT_EQ(names, std::vector<std::string>{"target.bin"});
    }

    TempFolder folder;
    std::string target = folder.file("target.bin");
};

// Fields must carry their own CRLF; the one added here is the empty line ending the header.
std::string headerOf(const std::string& fields) { return "HTTP/1.0 200 OK\r\n" + fields + "\r\n"; }

std::string repeated(const std::string& text, size_t times) {
    std::string all;
    for (size_t i = 0; i < times; ++i) all += text;
    return all;
}

const std::string LONGEST_PATH = "/" + std::string(4032 - 9 - 1, 'p');  // with the host: 4032 bytes

// The cases with holdOpen and a 300 ms time-out pass only if the client stops on Content-Length or
// on the last chunk; with a connection left open, waiting for the close would fail them.
const std::vector<ScriptCase> SCRIPT_CASES = {
    {"the path goes out exactly as given", "/dir/file.txt?x=1&y=%20", {{0, headerOf("") + "fine"}}, 1, "fine"},
    {"an empty path asks for the root", "", {{0, headerOf("") + "root"}}, 1, "root"},
    {"the longest request that fits", LONGEST_PATH, {{0, headerOf("") + "long"}}, 1, "long"},
    {"header end split across reads", "/a",
     {{0, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r"}, {60, "\nhello"}}, 1, "hello"},
    {"body in the same read as the header", "/a",
     {{0, headerOf("Content-Type: text/plain\r\n") + "one\r\n\r\ntwo\n\n"}}, 1, "one\r\n\r\ntwo\n\n"},
    {"bare line ends, split between the two", "/a",
     {{0, "HTTP/1.0 200 OK\nContent-Length: 3\n"}, {60, "\nabc"}}, 1, "abc"},
    {"404 with a body", "/a", {{0, "HTTP/1.0 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}}, 0, {}},
    {"301 is not followed", "/a",
     {{0, "HTTP/1.0 301 Moved Permanently\r\nLocation: http://127.0.0.1/b\r\nContent-Length: 0\r\n\r\n"}}, 0, {}},
    {"500", "/a", {{0, "HTTP/1.1 500 Internal Server Error\r\n\r\noops"}}, 0, {}},
    {"no status line", "/a", {{0, "hello\r\n\r\nbody"}}, 0, {}},
    {"no empty line after the header", "/a", {{0, "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n"}}, 0, {}},
    {"header over the limit", "/a",
     {{0, "HTTP/1.0 200 OK\r\nX-Long: " + std::string(HTTP_HEADER_LIMIT, 'x') + "\r\n\r\nbody"}}, 0, {}},
    {"no Content-Length: the body ends with the connection", "/a",
     {{0, headerOf("")}, {30, "part one, "}, {30, "part two"}}, 1, "part one, part two"},
    {"a body shorter than its Content-Length", "/a", {{0, headerOf("Content-Length: 10\r\n") + "abcd"}}, 0, {}},
    {"a bad Content-Length", "/a", {{0, headerOf("Content-Length: 1x\r\n") + "abcd"}}, 0, {}},
    {"the Content-Length is enough while the connection stays open", "/a",
     {{0, headerOf("content-length: 3\r\n") + "abcXYZ"}}, 1, "abc", true, 300},
    {"chunked body", "/a",
     {{0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 99\r\n\r\n5\r\nhel"},
      {30, "lo\r\n7;name=value\r\n, world\r"},
      {30, "\nA\r\n0123456789\r\n0\r\nTrailer: x\r\n\r\n"}},
     1, "hello, world0123456789", true, 300},
    {"chunked body with bare line ends, closed after the last chunk", "/a",
     {{0, "HTTP/1.1 200 OK\nTransfer-Encoding: Chunked\n\n3\nabc\n0\n"}}, 1, "abc"},
    {"chunked body cut before its last chunk", "/a",
     {{0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n"}}, 0, {}},
    {"chunked body with a bad size", "/a",
     {{0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n"}}, 0, {}},
    {"chunk longer than its size", "/a",
     {{0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n"}}, 0, {}},
    {"unknown transfer coding", "/a", {{0, headerOf("Transfer-Encoding: gzip\r\n") + "zzzz"}}, 0, {}},
    {"a trailer longer than the header limit", "/a",
     {{0, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n"},
      {0, repeated("X-Trailer: more\r\n", HTTP_HEADER_LIMIT / 16) + "\r\n"}},
     0, {}},
    // Silent gaps shorter than the time-out, the whole transfer longer.
    {"a trickle", "/a",
     {{0, headerOf("")}, {40, "t"}, {40, "r"}, {40, "i"}, {40, "c"}, {40, "k"}, {40, "l"}, {40, "e"}}, 1,
     "trickle", false, 200},
    {"a server that never answers", "/a", {}, 0, {}, true, 200},
    {"a server that stops in the middle", "/a", {{0, headerOf("Content-Length: 10\r\n") + "abcd"}}, 0, {},
     true, 200},
};

TEST_F(HttpDownload, ScriptedAnswers) {
    for (const ScriptCase& c : SCRIPT_CASES) {
        SCOPED_TRACE(c.name);
        // Rewrites the old content, since the previous case may have replaced it.
        SetUp();
        ScriptedServer server(c.answer, c.holdOpen);
        HttpLimits limits;
        limits.inactivityMs = c.inactivityMs;
        EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", c.path.c_str(), server.port(), target.c_str(), limits),
                  c.expected);
        // An empty path must go out as "/".
        EXPECT_EQ(server.request(), requestFor(c.path.empty() ? "/" : c.path));
        EXPECT_EQ(readTextFile(target), c.content ? *c.content : OLD_CONTENT);
        expectOnlyTarget();
    }
}

// Body bytes that differ from their neighbours, so that a lost or doubled
// piece shows.
std::string bodyOf(size_t size) {
    std::string body(size, '\0');
    // Worked: i = 0 gives 0, i = 1 gives 7, i = 256 gives (1792 + 1) & 0xFF = 1. The i / 251 term
    // keeps the pattern from repeating every 256 bytes, so a shifted piece does not match.
    for (size_t i = 0; i < size; ++i) body[i] = char((i * 7 + i / 251) & 0xFF);
    return body;
}

std::string chunkOf(const std::string& bytes) {
    char size[20];
    // Hex size line: 100 bytes give "64\r\n" and 4096 bytes give "1000\r\n".
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

const std::string CHUNKED_HEADER = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

std::string capProblem(uint64_t cap) {
    // The exact reason text the client's log line must carry.
    return "the body is larger than HTTP_DOWNLOAD_MAX_BYTES (" + std::to_string(cap) + " bytes)";
}

// Small enough for a quick test, and more than one read.
constexpr uint64_t SMALL_CAP = 5000;

struct CapCase {
    const char* name;
    std::vector<Step> answer;
    std::string endless;  // sent without end after the answer
    uint64_t cap;
    // The forked copy's file size limit; set below the body so that any write of refused bytes
    // fails with a different log line.
    rlim_t diskBytes;     // a write that makes the new file longer fails
    std::string content;  // the file after a download that succeeds
    std::string problem;  // the log's reason; empty: the download succeeds
};

// In the chunked cases, 4096 + 904 makes exactly 5000, while 4096 + 905 makes 5001. That second
// chunk must be refused before writing, since the disk limit of 4096 would fail its write.
const std::vector<CapCase> CAP_CASES = {
    {"a body to the close of exactly the cap", {{0, headerOf("") + bodyOf(SMALL_CAP)}}, "", SMALL_CAP, SMALL_CAP,
     bodyOf(SMALL_CAP), ""},
    {"a body to the close one byte over", {{0, headerOf("") + bodyOf(SMALL_CAP + 1)}}, "", SMALL_CAP, SMALL_CAP, "",
     capProblem(SMALL_CAP)},
    {"the byte over the cap in a read of its own", {{0, headerOf("") + bodyOf(SMALL_CAP)}, {50, "x"}}, "",
     SMALL_CAP, SMALL_CAP, "", capProblem(SMALL_CAP)},
    {"a Content-Length of exactly the cap",
     {{0, headerOf("Content-Length: " + std::to_string(SMALL_CAP) + "\r\n") + bodyOf(SMALL_CAP)}}, "", SMALL_CAP,
     SMALL_CAP, bodyOf(SMALL_CAP), ""},
    // Refused before anything is written: the file may not grow at all.
    {"a Content-Length one byte over",
     {{0, headerOf("Content-Length: " + std::to_string(SMALL_CAP + 1) + "\r\n") + bodyOf(SMALL_CAP + 1)}}, "",
     SMALL_CAP, 0, "", capProblem(SMALL_CAP)},
    {"a chunked body of exactly the cap",
     {{0, CHUNKED_HEADER + chunkOf(bodyOf(4096))}, {20, chunkOf(bodyOf(SMALL_CAP).substr(4096)) + "0\r\n\r\n"}},
     "", SMALL_CAP, SMALL_CAP, bodyOf(SMALL_CAP), ""},
    {"a chunk one byte over, refused before it is written",
     {{0, CHUNKED_HEADER + chunkOf(bodyOf(4096)) + chunkOf(bodyOf(SMALL_CAP - 4096 + 1)) + "0\r\n\r\n"}}, "",
     SMALL_CAP, 4096, "", capProblem(SMALL_CAP)},
    // Without end, as fast as the server can: the real cap.
    {"an endless body to the close", {{0, headerOf("")}}, std::string(65536, 'e'), HTTP_DOWNLOAD_MAX_BYTES,
     HTTP_DOWNLOAD_MAX_BYTES, "", capProblem(HTTP_DOWNLOAD_MAX_BYTES)},
    {"an endless body behind a huge Content-Length", {{0, headerOf("Content-Length: 999999999999999\r\n")}},
     std::string(65536, 'e'), HTTP_DOWNLOAD_MAX_BYTES, 0, "", capProblem(HTTP_DOWNLOAD_MAX_BYTES)},
    {"endless chunks", {{0, CHUNKED_HEADER}}, chunkOf(std::string(100, 'c')), SMALL_CAP, SMALL_CAP, "",
     capProblem(SMALL_CAP)},
    {"a huge chunk without end", {{0, CHUNKED_HEADER + "ffffffffffff\r\n"}}, std::string(65536, 'e'),
     HTTP_DOWNLOAD_MAX_BYTES, 0, "", capProblem(HTTP_DOWNLOAD_MAX_BYTES)},
    {"an endless trailer", {{0, CHUNKED_HEADER + chunkOf("abc") + "0\r\n"}}, "X-Trailer: more\r\n",
     HTTP_DOWNLOAD_MAX_BYTES, 3, "",
     "the trailer is longer than " + std::to_string(HTTP_HEADER_LIMIT) + " bytes"},
};

// Each download runs in a forked copy whose files cannot grow past the case's
// disk bytes, so a write beyond them fails the download with another line,
// and whose peak memory shows the body was not held.
TEST_F(HttpDownload, BodiesAtAndOverTheSizeCap) {
    for (const CapCase& c : CAP_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        ScriptedServer server(c.answer, false, 3000, c.endless);
        HttpLimits limits;
        limits.maxBytes = c.cap;
        // The body runs in a forked child. Its printed lines come back in r.out, and its file size
        // limit is the case's disk bytes.
        ForkedResult r = runWithDiskFullAt(c.diskBytes, [&] {
            long before = peakMemoryKb();
            int result = httpGetToFile(nullptr, "127.0.0.1", "/big", server.port(), target.c_str(), limits);
            std::printf("result %d, peak growth %ld KB\n", result, peakMemoryKb() - before);
        });
        ASSERT_TRUE(r.exited);
        EXPECT_EQ(r.status, FORKED_BODY_RETURNED);
        const std::string problemLine =
            c.problem.empty() ? "" : "http download to " + target + " failed: " + c.problem + "\n";
        const std::string resultLine = c.problem.empty() ? "result 1" : "result 0";
        // The output is compared up to ", peak", so only the growth number is left to check below.
        EXPECT_EQ(r.out.substr(0, r.out.find(", peak")), problemLine + resultLine);
        const size_t growth = r.out.find("peak growth ");
        ASSERT_NE(growth, std::string::npos);
        // The 12 skips "peak growth ". Under 16 MB of growth shows the body was streamed to the
        // file, not held; the largest cases send far more than that.
        EXPECT_LT(std::atol(r.out.c_str() + growth + 12), 16 * 1024);
        EXPECT_TRUE(readTextFile(target) == (c.problem.empty() ? c.content : OLD_CONTENT)) << "the file differs";
        expectOnlyTarget();
    }
}

// 150 bytes at 20 ms each run about 3 s. Finishing between 400 and 2000 ms shows the deadline
// ended the download, not the inactivity time-out.
TEST_F(HttpDownload, ASteadyTrickleMeetsTheOverallDeadline) {
    // A byte every 20 ms for 3 s: never near silent for the inactivity
    // time-out, which is far longer than the deadline.
    std::vector<Step> trickle = {{0, headerOf("")}};
    for (int i = 0; i < 150; ++i) trickle.push_back({20, "x"});
    ScriptedServer server(trickle);
    HttpLimits limits;
    limits.inactivityMs = 2000;
    limits.deadlineMs = 400;
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStdout();
    EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", "/slow", server.port(), target.c_str(), limits), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The deadline is the only limit reachable in this time, so the download cannot end sooner.
    EXPECT_GE(tookMs, 400);
    EXPECT_LT(tookMs, 2000);
    EXPECT_EQ(log, "http download to " + target + " failed: the answer took longer than 400 ms\n");
    EXPECT_EQ(readTextFile(target), OLD_CONTENT);
    expectOnlyTarget();
}

TEST_F(HttpDownload, RefusedBeforeAnythingIsSent) {
    struct Refused {
        const char* name;
        std::string host;
        std::string path;
        std::optional<int> port = std::nullopt;  // none: the server's
    };
    const std::vector<Refused> cases = {
        {"a blank in the path", "127.0.0.1", "/a b"},
        {"a line end in the path", "127.0.0.1", "/a\r\nX-Injected: 1"},
        {"DEL in the path", "127.0.0.1", "/a\x7f"},
        {"a tab in the host", "127.0.0.1\t", "/a"},
        {"a line end in the host", "127.0.0.1\r\nX-Injected: 1", "/a"},
        {"an empty host", "", "/a"},
        {"a request one byte too long", "127.0.0.1", LONGEST_PATH + "p"},
        {"port 65536", "127.0.0.1", "/a", 65536},
        {"port 0", "127.0.0.1", "/a", 0},
        {"a negative port", "127.0.0.1", "/a", -80},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // A 100 ms accept wait keeps each refused case quick; connected() then shows nothing
        // reached the server.
        ScriptedServer server({{0, headerOf("") + "body"}}, false, 100);
        // The port cases use values no server can listen on.
        int port = c.port ? *c.port : server.port();
        EXPECT_EQ(httpGetToFile(nullptr, c.host.c_str(), c.path.c_str(), port, target.c_str()), 0);
        EXPECT_FALSE(server.connected());
        EXPECT_EQ(readTextFile(target), OLD_CONTENT);
    }
    expectOnlyTarget();
}

TEST_F(HttpDownload, RefusedPortKeepsTheOldFile) {
    // Nothing listens on the free port, so the connection itself fails.
    EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", "/a", freePort(), target.c_str()), 0);
    EXPECT_EQ(readTextFile(target), OLD_CONTENT);
    expectOnlyTarget();
}

TEST_F(HttpDownload, UnwritableTargets) {
    std::string inMissingFolder = folder.file("missing/target.bin");
    std::string isFolder = folder.file("folder");
    // A folder standing where the file should go.
    ASSERT_EQ(mkdir(isFolder.c_str(), 0755), 0);
    for (const std::string& name : {inMissingFolder, isFolder}) {
        SCOPED_TRACE(name);
        ScriptedServer server({{0, headerOf("") + "body"}});
        testing::internal::CaptureStdout();
        EXPECT_EQ(httpGetToFile(nullptr, "127.0.0.1", "/a", server.port(), name.c_str()), 0);
        // Flushes stdout so buffered log text is inside the capture.
        std::fflush(stdout);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("can't write to file: " + name + "\n"),
                  std::string::npos);
    }
    struct stat info {};
    // Nothing was created at the path in the missing folder.
    EXPECT_EQ(stat(inMissingFolder.c_str(), &info), -1);
    ASSERT_EQ(stat(isFolder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Removed so that expectOnlyTarget sees the target alone.
    ASSERT_EQ(rmdir(isFolder.c_str()), 0);
    expectOnlyTarget();
}

TEST_F(HttpDownload, LanguageFormTruncatesThePort) {
    ScriptedServer server({{0, headerOf("") + "body"}});
    // The port is truncated: port + 0.75 connects to the port itself.
    EXPECT_EQ(downloadHttpFile(Arg("127.0.0.1"), Arg("/x"), server.port() + 0.75, Arg(target)), 1.0);
    EXPECT_EQ(readTextFile(target), "body");
    EXPECT_EQ(server.request(), requestFor("/x"));
    // A NaN port is refused with 0.0.
    EXPECT_EQ(downloadHttpFile(Arg("127.0.0.1"), Arg("/x"), std::nan(""), Arg(target)), 0.0);
}

TEST_F(HttpDownload, LeavesARunningSessionAlone) {
    OwnSession host;
    ASSERT_EQ(startNetServer(*host, Arg(portText(freePort()))), 1.0);
    ASSERT_EQ(createPlayer(*host, "hoster"), "101");
    {
        ScriptedServer server({{0, headerOf("") + "body"}});
        // The download gets the running session and must not disturb it.
        EXPECT_EQ(httpGetToFile(&*host, "127.0.0.1", "/a", server.port(), target.c_str()), 1);
    }
    // The socket option is still non-blocking after the download.
    EXPECT_FALSE(sockets::optionEnabled(sockets::OPTION_BLOCKING));
    EXPECT_EQ(countNetPlayers(*host), 1.0);
    // The session still creates players after the download.
    EXPECT_EQ(createPlayer(*host, "second"), "103");
}

}  // namespace
