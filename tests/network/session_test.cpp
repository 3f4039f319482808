// A host and client sessions in one process, each with its own network
// thread, on 127.0.0.1: players, ids, counts, names, texts to one and to
// all, leaving, the default port, failed joins and the address list.
#include "network/net_commands.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>

namespace {

// Each test gets three sessions of its own, all released when it ends, and a fresh port, so no
// test inherits another's players or listener.
class Sessions : public ::testing::Test {
protected:
    void startHost() {
        // The host's first player is always 101; the ids after it follow creation order across all
        // three machines.
        ASSERT_EQ(startNetServer(*host, Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*host, "hoster"), "101");
    }
    void join(NetSession& session) {
        ASSERT_EQ(joinNetServer(session, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
    }
    // host: hoster 101 (and its hidden request player 102 once it asks);
    // alice: hidden 102 or 103, alice next; bob likewise.
    void startThree() {
        startHost();
        join(*alice);
        ASSERT_EQ(createPlayer(*alice, "alice"), "103");
        join(*bob);
        ASSERT_EQ(createPlayer(*bob, "bob"), "105");
    }
    // Another session learns of changes only once its network thread receives them, so this polls
    // (3 s by default). It returns the last count seen, so a failing check shows the actual
    // number.
    double countSeenBy(NetSession& session, double expected) {
        double count = -1;
        waitUntil([&] { return (count = countNetPlayers(session)) == expected; });
        return count;
    }

    uint16_t port = freePort();
    OwnSession host, alice, bob;
};

TEST_F(Sessions, TheHostsFirstPlayerAndItsHiddenRequestPlayer) {
    startHost();
    // The first countNetPlayers call is what creates the hidden request player 102, yet the count
    // stays 1.
    EXPECT_EQ(host->ownRequestId, -1);
    EXPECT_EQ(countNetPlayers(*host), 1.0);
    EXPECT_EQ(host->ownRequestId, 102);
    EXPECT_EQ(playerId(*host, 0), "101");
    EXPECT_EQ(playerName(*host, "101"), "hoster");
    EXPECT_EQ(createPlayer(*host, "second"), "103");
    EXPECT_EQ(countNetPlayers(*host), 2.0);
}

TEST_F(Sessions, PlayersIdsCountsAndNames) {
    startThree();
    EXPECT_EQ(alice->ownRequestId, 102);
    EXPECT_EQ(bob->ownRequestId, 104);
    EXPECT_EQ(countNetPlayers(*alice), 3.0);
    EXPECT_EQ(countNetPlayers(*host), 3.0) << "hidden request players are never counted";

    // n is truncated (1.9 gives 103) and clamped below at 0 (-5 gives 101). Any n past the last
    // player, such as 3 or 1e12, gives "0".
    const std::pair<double, const char*> ids[] = {
        {-5, "101"}, {0, "101"}, {1, "103"}, {1.9, "103"}, {2, "105"}, {3, "0"}, {1e12, "0"},
    };
    for (const auto& [n, id] : ids) EXPECT_EQ(playerId(*bob, n), id) << "n = " << n;

    EXPECT_EQ(playerName(*alice, "105"), "bob");
    EXPECT_EQ(playerName(*bob, "101"), "hoster");
    // The id text is read as a number and truncated, so "103.7" finds alice.
    EXPECT_EQ(playerName(*host, "103.7"), "alice");
}

TEST_F(Sessions, ANameNobodyHasRunsIntoTheWait) {
    startThree();
    auto started = std::chrono::steady_clock::now();
    // An unknown id answers NO_DATA only after about a second: at least 900 ms, under 3 s.
    EXPECT_EQ(playerName(*alice, "999"), "NO_DATA");
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::seconds(3));
    // The hidden request player has no name to give.
    EXPECT_EQ(playerName(*alice, "104"), "NO_DATA");
    EXPECT_EQ(playerName(*alice, "105"), "bob");
}

TEST_F(Sessions, TextsToOnePlayerAndToEverybody) {
    startThree();
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("105"), Arg("hi bob")), 1.0);
    EXPECT_EQ(waitForMessage(*bob, "105"), "hi bob");
    // lastSender takes no session and follows the latest pop that returned a message.
    EXPECT_EQ(lastSender(), "103");

    EXPECT_EQ(sendNetMessage(*bob, Arg("105"), Arg("101"), Arg("to the host")), 1.0);
    EXPECT_EQ(waitForMessage(*host, "101"), "to the host");
    EXPECT_EQ(lastSender(), "105");

    // A target of "0" sends to every player but the sender.
    EXPECT_EQ(sendNetMessage(*host, Arg("101"), Arg("0"), Arg("for all")), 1.0);
    EXPECT_EQ(waitForMessage(*alice, "103"), "for all");
    EXPECT_EQ(waitForMessage(*bob, "105"), "for all");
    EXPECT_EQ(lastSender(), "101");
    // The sender gets no copy: the next thing it takes is a later text.
    EXPECT_EQ(sendNetMessage(*bob, Arg("105"), Arg("101"), Arg("marker")), 1.0);
    EXPECT_EQ(waitForMessage(*host, "101"), "marker");

    // An id nobody has on this machine, and texts to nobody, change nothing.
    EXPECT_EQ(popMessage(*alice, "777"), "");
    EXPECT_EQ(lastSender(), "105");
    // A text to an unknown id still returns 1. The "found" that follows shows nothing reached bob
    // ahead of it.
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("999"), Arg("lost")), 1.0);
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("105"), Arg("found")), 1.0);
    EXPECT_EQ(waitForMessage(*bob, "105"), "found");

    // Messages wait in order in the inbox.
    for (const char* text : {"one", "two", "three"}) sendNetMessage(*bob, Arg("105"), Arg("103"), Arg(text));
    for (const char* text : {"one", "two", "three"}) EXPECT_EQ(waitForMessage(*alice, "103"), text);
}

TEST_F(Sessions, TheLongestTextArrivesWhole) {
    startThree();
    // 1026 characters is what arrives. The extra "cut" is dropped, while the A and Z marks show
    // that neither end is lost.
    std::string longest(1026, 'q');
    longest[0] = 'A';
    longest[1025] = 'Z';
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("105"), Arg(longest + "cut")), 1.0);
    EXPECT_EQ(waitForMessage(*bob, "105"), longest);
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("0"), Arg(longest)), 1.0);
    EXPECT_EQ(waitForMessage(*host, "101"), longest);
    EXPECT_EQ(waitForMessage(*bob, "105"), longest);
}

TEST_F(Sessions, PlayersThatLeave) {
    startThree();
    // Removing "-1" returns 1 but changes no count.
    EXPECT_EQ(removeNetPlayer(*bob, Arg("-1")), 1.0);
    EXPECT_EQ(countNetPlayers(*alice), 3.0);
    EXPECT_EQ(removeNetPlayer(*bob, Arg("105")), 1.0);
    EXPECT_EQ(countSeenBy(*alice, 2), 2.0);
    EXPECT_EQ(playerId(*alice, 1), "103");

    // A machine that leaves takes every player it announced with it.
    EXPECT_EQ(createPlayer(*alice, "alice2"), "106");
    EXPECT_EQ(countSeenBy(*host, 3), 3.0);
    // Releasing alice removes both alice and alice2, so the host goes from 3 players to 1.
    alice.release();
    EXPECT_EQ(countSeenBy(*host, 1), 1.0);
    EXPECT_EQ(playerId(*bob, 0), "101");
    // bob's hidden request player 104 can still send after the others left.
    EXPECT_EQ(sendNetMessage(*bob, Arg("104"), Arg("101"), Arg("still here")), 1.0);
    EXPECT_EQ(waitForMessage(*host, "101"), "still here");
}

TEST_F(Sessions, AClientThatDropsItsConnectionLosesItsPlayers) {
    startThree();
    // Closing the connection without any removal message.
    closeSessionSockets(*bob);
    // The host drops bob's player on its own: the count falls to 2, and index 2 now gives "0".
    EXPECT_EQ(countSeenBy(*host, 2), 2.0);
    EXPECT_EQ(playerId(*host, 1), "103");
    EXPECT_EQ(playerId(*host, 2), "0");
}

// No players are created, so each join must succeed with a count of 0. "26000.9" is truncated, and
// 91536 - 65536 = 26000.
TEST_F(Sessions, PortTextsWithoutANumberAboveZeroMeanTheDefaultPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "26000"}, {"abc", "26000"}, {"-4", "26000"}, {"0", "26000"}, {"26000.9", "26000"},
        {"91536", "26000"},  // low 16 bits
    };
    for (const auto& [hostPort, joinPort] : cases) {
        ASSERT_EQ(startNetServer(*host, Arg(hostPort)), 1.0) << hostPort;
        EXPECT_EQ(joinNetServer(*alice, Arg(""), Arg(joinPort)), 1.0) << hostPort;
        EXPECT_EQ(countNetPlayers(*alice), 0.0) << hostPort;
    }
}

TEST_F(Sessions, JoinsThatFail) {
    auto started = std::chrono::steady_clock::now();
    // Both failures must come back within 2 s together.
    EXPECT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(port))), 0.0) << "nobody listens";
    EXPECT_EQ(joinNetServer(*alice, Arg("no-such-host.invalid"), Arg(portText(port))), 0.0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(sendNetMessage(*alice, Arg("1"), Arg("2"), Arg("x")), 0.0) << "no connection to send on";

    // A host that takes the connection but never answers.
    RawHost silent;
    EXPECT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(silent.port()))), 0.0);
    // The join already opened this connection, so accept needs no wait.
    std::optional<RawPeer> seen = silent.accept(0);
    ASSERT_TRUE(seen);
    EXPECT_TRUE(seen->waitClosed()) << "the failed join closes its connection";
    // A failed join leaves no socket and no running network thread behind.
    EXPECT_EQ(alice->clientSocket, -1);
    EXPECT_EQ(alice->running, 0);
}

TEST_F(Sessions, TheAddressListEndsTheSession) {
    startThree();
    std::string list = localAddresses(*host);
    std::regex one("([0-9]{1,3}\\.){3}[0-9]{1,3}:26000");
    bool loopbackListed = false;
    size_t start = 0;
    for (;;) {
        size_t bar = list.find('|', start);
        std::string address = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        EXPECT_TRUE(std::regex_match(address, one)) << list;
        loopbackListed |= address == "127.0.0.1:26000";
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    EXPECT_TRUE(loopbackListed) << list;
    // Asking for the list also ended the host's session: its listener is closed, its local players
    // are gone, sends fail, and alice's count drops to 0.
    EXPECT_EQ(host->serverSocket, -1);
    EXPECT_EQ(host->localPlayers.size(), 0u);
    EXPECT_EQ(sendNetMessage(*host, Arg("101"), Arg("103"), Arg("x")), 0.0);
    EXPECT_EQ(countSeenBy(*alice, 0), 0.0) << "the host is gone";
}

// With no host or join, a send gives 0 and a pop gives "", but a removal still returns 1.
TEST_F(Sessions, CommandsWithoutASessionFail) {
    EXPECT_EQ(sendNetMessage(*alice, Arg("1"), Arg("2"), Arg("x")), 0.0);
    EXPECT_EQ(popMessage(*alice, "1"), "");
    EXPECT_EQ(removeNetPlayer(*alice, Arg("5")), 1.0);
}

}  // namespace
