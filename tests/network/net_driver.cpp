// A program that runs the networking commands on the runtime's own session,
// one command per line of standard input, for tests that need a host and a
// client in two processes. Every answer is one line starting with "= ";
// other lines are the runtime's own log.
//
//   host PORT | join ADDRESS PORT ("-" for an empty address) | create NAME
//   remove ID | send FROM TO TEXT | pop ID | await ID MS | sender | count
//   await-count N MS | id N | name ID | quit
#include "network/net_commands.h"
#include "runtime/lifecycle.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A text command's result, constructed by the command and destroyed here.
template <typename Command>
std::string textOf(Command command) {
    RtString result;
    command(result);
    std::string text(result.cStr());
    result.destroy();
    return text;
}

std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

RtText arg(const std::string& text) { return RtText(text.c_str()); }

template <typename Poll>
void pollFor(int milliseconds, Poll poll) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!poll() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string run(const std::string& line) {
    std::istringstream in(line);
    std::string word, a, b;
    in >> word;
    if (word == "host") {
        in >> a;
        return number(startNetServer(arg(a).get()));
    }
    if (word == "join") {
        in >> a >> b;
        return number(joinNetServer(arg(a == "-" ? "" : a).get(), arg(b).get()));
    }
    if (word == "create") {
        in >> a;
        return textOf([&](RtString& r) { createNetPlayer(r, arg(a).get()); });
    }
    if (word == "remove") {
        in >> a;
        return number(removeNetPlayer(arg(a).get()));
    }
    if (word == "send") {
        in >> a >> b;
        std::string text;
        std::getline(in >> std::ws, text);
        return number(sendNetMessage(arg(a).get(), arg(b).get(), arg(text).get()));
    }
    if (word == "pop") {
        in >> a;
        return textOf([&](RtString& r) { popNetMessage(r, arg(a).get()); });
    }
    if (word == "await") {
        int milliseconds = 3000;
        in >> a >> milliseconds;
        std::string message;
        pollFor(milliseconds, [&] {
            message = textOf([&](RtString& r) { popNetMessage(r, arg(a).get()); });
            return !message.empty();
        });
        return message.empty() ? "<none>" : message;
    }
    if (word == "sender") return textOf([](RtString& r) { getLastNetSender(r); });
    if (word == "count") return number(countNetPlayers());
    if (word == "await-count") {
        double wanted = 0;
        double count = -1;
        int milliseconds = 3000;
        in >> wanted >> milliseconds;
        pollFor(milliseconds, [&] { return (count = countNetPlayers()) == wanted; });
        return number(count);
    }
    if (word == "id") {
        double n = 0;
        in >> n;
        return textOf([&](RtString& r) { getNetPlayerId(r, n); });
    }
    if (word == "name") {
        in >> a;
        return textOf([&](RtString& r) { getNetPlayerName(r, arg(a).get()); });
    }
    return "unknown command";
}

}  // namespace

int main() {
    initRuntime(0, "net_driver");
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "quit") break;
        std::printf("= %s\n", run(line).c_str());
        std::fflush(stdout);
    }
    // Shut-down announces this machine's players as leaving.
    shutdownRuntime();
    std::printf("= bye\n");
    std::fflush(stdout);
    return 0;
}
