// The hosting machine's cap on connections without a player from one
// address: a machine that reopens every closed connection at once keeps only
// that many, honest machines on other addresses still join and talk, the
// connections that hold players and the host's own one are not counted, and
// each turn of an address at the cap is reported once.
#include "network/net_commands.h"
#include "network/net_host.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

const std::string ATTACKER = loopbackHost(2);
const std::string REFUSED_LINE = "already has " + std::to_string(NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS) +
                                 " connections without a player, refusing new ones from it";

// More connections than the host has slots, from one address, none ever
// announcing; each one the host closes is opened again at once.
class ReopeningFlood {
public:
    explicit ReopeningFlood(uint16_t port) : worker([this, port] { run(port); }) {}
    ~ReopeningFlood() {
        stop = true;
        worker.join();
    }
    ReopeningFlood(const ReopeningFlood&) = delete;
    ReopeningFlood& operator=(const ReopeningFlood&) = delete;

    int opened() const { return openedCount; }

private:
    static constexpr int CONNECTIONS = NET_MAX_ACCEPTED + 20;

    void run(uint16_t port) {
        std::vector<std::optional<RawPeer>> peers(CONNECTIONS);
        while (!stop) {
            for (std::optional<RawPeer>& peer : peers) {
                if (stop) break;
                if (peer && !peer->waitClosed(0)) continue;
                peer = RawPeer::connectTo(port, 0, ATTACKER.c_str());
                if (peer) ++openedCount;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::atomic<bool> stop{false};
    std::atomic<int> openedCount{0};
    std::thread worker;
};

class IdleCapPerAddress : public ::testing::Test {
protected:
    void SetUp() override {
        testing::internal::CaptureStdout();
        ASSERT_EQ(startNetServer(*host, Arg(portText(port))), 1.0);
    }
    // The failure messages go to the captured output too.
    void TearDown() override {
        if (printed) return;
        std::string lines = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fputs(lines.c_str(), stderr);
    }
    std::string output() {
        printed = true;
        return testing::internal::GetCapturedStdout();
    }

    uint16_t port = freePort();
    OwnSession host;
    bool printed = false;
};

TEST_F(IdleCapPerAddress, AnAddressReopeningItsConnectionsLeavesRoomForHonestJoins) {
    ASSERT_EQ(createPlayer(*host, "hoster"), "101");
    OwnSession early;
    ASSERT_EQ(joinNetServer(*early, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
    ASSERT_EQ(createPlayer(*early, "early"), "103");
    {
        ReopeningFlood flood(port);
        // Well past the slots in all: the host has closed many of them.
        ASSERT_TRUE(waitUntil([&] { return flood.opened() > 2 * NET_MAX_ACCEPTED; }, 10000)) << flood.opened();

        // Honest machines on another address join one after the other while
        // the flood goes on, and the players already there keep talking.
        OwnSession alice, bob;
        ASSERT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*alice, "alice"), "105");
        ASSERT_EQ(joinNetServer(*bob, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*bob, "bob"), "107");
        EXPECT_EQ(sendNetMessage(*alice, Arg("105"), Arg("107"), Arg("to bob")), 1.0);
        EXPECT_EQ(waitForMessage(*bob, "107"), "to bob");
        EXPECT_EQ(sendNetMessage(*bob, Arg("107"), Arg("0"), Arg("to all")), 1.0);
        EXPECT_EQ(waitForMessage(*alice, "105"), "to all");
        EXPECT_EQ(waitForMessage(*host, "101"), "to all");
        EXPECT_EQ(waitForMessage(*early, "103"), "to all");
        EXPECT_EQ(countNetPlayers(*early), 4.0);
        EXPECT_GT(flood.opened(), 2 * NET_MAX_ACCEPTED);

        // The flood's address stayed at the cap throughout.
        std::string lines = output();
        EXPECT_EQ(occurrences(lines, "net: address " + ATTACKER + " " + REFUSED_LINE), 1u) << lines;
        EXPECT_EQ(occurrences(lines, REFUSED_LINE), 1u) << lines;
    }
}

// Opens a connection that is expected to be closed at once.
bool refusedAtOnce(uint16_t port, const char* source = nullptr) {
    std::optional<RawPeer> peer = RawPeer::connectTo(port, 0, source);
    return peer && peer->waitClosed();
}

TEST_F(IdleCapPerAddress, PlayersAndTheHostsOwnConnectionAreNotCounted) {
    // 127.0.0.1 holds the host's own connection, still without a player,
    // and three connections with players.
    std::vector<RawPeer> players;
    std::vector<int32_t> ids;
    for (int i = 0; i < 3; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer);
        ids.push_back(peer->announce("player"));
        ASSERT_EQ(ids.back(), 101 + i);
        players.push_back(std::move(*peer));
    }
    std::vector<RawPeer> idle;
    for (int i = 0; i < NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer);
        idle.push_back(std::move(*peer));
    }
    // Connections are taken in the order they came, so once a further one is
    // closed every earlier one has been kept or closed already.
    EXPECT_TRUE(refusedAtOnce(port));
    for (size_t i = 0; i < idle.size(); ++i) EXPECT_FALSE(idle[i].waitClosed(0)) << i;
    // Another address has a cap of its own.
    std::optional<RawPeer> elsewhere = RawPeer::connectTo(port, 0, loopbackHost(3).c_str());
    ASSERT_TRUE(elsewhere);
    // Every try at the cap is refused, the line printed once.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(refusedAtOnce(port)) << i;
    EXPECT_FALSE(elsewhere->waitClosed(0));

    // The players' connections are served, the host's own one too.
    for (size_t i = 0; i < players.size(); ++i) {
        ASSERT_TRUE(players[i].sendPacket(makePacket(NET_REQ_HELLO, NET_HOST_ID, ids[i])));
        EXPECT_TRUE(players[i].readPacketOfType(NET_REQ_HELLO)) << i;
    }
    EXPECT_EQ(createPlayer(*host, "hoster"), "104");
    EXPECT_EQ(countNetPlayers(*host), 4.0);

    // An idle connection that gets a player takes its address below the cap:
    // one more is kept, and the next refusal is reported again.
    ASSERT_GT(idle.front().announce("late"), 0);
    std::optional<RawPeer> kept = RawPeer::connectTo(port);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(refusedAtOnce(port));
    EXPECT_FALSE(kept->waitClosed(0));
    EXPECT_GT(kept->announce("kept"), 0) << "the connection was kept";

    std::string lines = output();
    EXPECT_EQ(occurrences(lines, "net: address 127.0.0.1 " + REFUSED_LINE), 2u) << lines;
    EXPECT_EQ(occurrences(lines, "net: address " + loopbackHost(3)), 0u) << lines;
}

TEST_F(IdleCapPerAddress, AnAddressWhoseIdleConnectionClosedIsReportedAgain) {
    const std::string source = loopbackHost(4);
    std::vector<RawPeer> idle;
    for (int i = 0; i < NET_MAX_IDLE_CONNECTIONS_PER_ADDRESS; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port, 0, source.c_str());
        ASSERT_TRUE(peer);
        idle.push_back(std::move(*peer));
    }
    EXPECT_TRUE(refusedAtOnce(port, source.c_str()));

    // The host reads the close before the announce that follows it, so once
    // the id is back the address is below the cap.
    idle.back().close();
    ASSERT_EQ(createPlayer(*host, "hoster"), "101");
    std::optional<RawPeer> kept = RawPeer::connectTo(port, 0, source.c_str());
    ASSERT_TRUE(kept);
    EXPECT_TRUE(refusedAtOnce(port, source.c_str()));
    EXPECT_FALSE(kept->waitClosed(0));

    std::string lines = output();
    EXPECT_EQ(occurrences(lines, "net: address " + source + " " + REFUSED_LINE), 2u) << lines;
}

}  // namespace
