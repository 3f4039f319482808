// Start-up to the first frame and peak resident memory of the smallest
// program on the runtime beside a minimal SDL + SDL_mixer program, each run
// as a fresh process, in alternating rounds. The goal: no slower and no
// larger than the SDL program plus the stand-in's simulated RAM.
//
// startup_bench OURS PEER [ROUNDS]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run {
    double msToFirstFrame = -1;
    double peakMb = -1;
    double simulatedRamMb = 0;  // what the program reports resident of it
};

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// Starts the program with its output on a pipe, reads its "first frame"
// time and waits for it; the peak resident size comes from the kernel.
Run runOnce(const char* program) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const double start = monotonicSeconds();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("_", program, 1);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Run run;
    const size_t at = out.find("first frame ");
    if (at != std::string::npos) run.msToFirstFrame = (std::atof(out.c_str() + at + 12) - start) * 1000.0;
    run.peakMb = usage.ru_maxrss / 1024.0;
    const size_t ram = out.find("simulated RAM ");
    if (ram != std::string::npos) run.simulatedRamMb = std::atof(out.c_str() + ram + 14);
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench OURS PEER [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 11;
    std::vector<double> oursMs, peerMs, oursMb, peerMb, ramMbs;
    for (int r = 0; r < rounds; ++r) {
        const bool oursFirst = r % 2 == 0;
        const Run a = runOnce(oursFirst ? argv[1] : argv[2]);
        const Run b = runOnce(oursFirst ? argv[2] : argv[1]);
        const Run& ours = oursFirst ? a : b;
        const Run& peer = oursFirst ? b : a;
        if (ours.msToFirstFrame < 0 || peer.msToFirstFrame < 0) {
            std::fprintf(stderr, "a program printed no first frame\n");
            return 1;
        }
        oursMs.push_back(ours.msToFirstFrame);
        peerMs.push_back(peer.msToFirstFrame);
        oursMb.push_back(ours.peakMb);
        ramMbs.push_back(ours.simulatedRamMb);
        peerMb.push_back(peer.peakMb);
    }
    const double ramMb = median(ramMbs);
    const double bestOurs = *std::min_element(oursMs.begin(), oursMs.end());
    const double bestPeer = *std::min_element(peerMs.begin(), peerMs.end());
    std::printf("%d alternating rounds, each a fresh process\n", rounds);
    std::printf("%-34s %10s %10s %10s %10s %7s\n", "", "ours best", "median", "SDL best", "median", "ratio");
    std::printf("%-34s %10.1f %10.1f %10.1f %10.1f %7.2f  %s\n", "start-up to first frame (ms)", bestOurs,
                median(oursMs), bestPeer, median(peerMs), bestPeer / bestOurs,
                bestOurs <= bestPeer ? "goal met" : "goal missed");
    const double oursPeak = median(oursMb), peerPeak = median(peerMb);
    std::printf("%-34s %10.1f %10s %10.1f %10s %7s  goal: <= SDL + %.1f MB of simulated RAM resident: %s\n",
                "peak resident memory (MB)", oursPeak, "", peerPeak, "", "", ramMb,
                oursPeak <= peerPeak + ramMb ? "met" : "missed");
    return 0;
}
