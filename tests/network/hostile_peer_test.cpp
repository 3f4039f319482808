// A host session and a client session in one process, with raw peers that
// speak the frames byte by byte: how announced players are served, and the
// hostile cases (spoofed senders, foreign removals, injected ids, bad data
// lengths and tags, broken and cut frames, a peer that never reads, more
// connections than the host keeps). Nothing crashes, nothing is misdelivered
// and the other players go on.
#include "network/net_commands.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

// Each test gets a fresh fixture object, so every test runs against its own host on its own free
// port. The SetUp order fixes the ids: a new step before the raw peer's announce would shift every
// id that the tests expect. A failed assert in SetUp skips the test body.
class HostileInput : public ::testing::Test {
protected:
    // hoster 101 on the host; alice's hidden request player 102, alice 103;
    // the raw peer's player 104.
    void SetUp() override {
        // The session commands answer 1.0 on success, and createPlayer answers the new id as text.
        ASSERT_EQ(startNetServer(*host, Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*host, "hoster"), "101");
        ASSERT_EQ(joinNetServer(*alice, Arg("127.0.0.1"), Arg(portText(port))), 1.0);
        ASSERT_EQ(createPlayer(*alice, "alice"), "103");
        // An empty optional means the connection failed, and the assert stops before the
        // dereference below.
        std::optional<RawPeer> connected = RawPeer::connectTo(port);
        ASSERT_TRUE(connected);
        raw = std::move(*connected);
        // announce returns the id the host assigned, here the one after alice's 103.
        ASSERT_EQ(raw->announce("raw"), 104);
    }

    // The others still reach each other, and the host still answers.
    void othersGoOn(double expectedCount) {
        EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("101"), Arg("still")), 1.0);
        EXPECT_EQ(waitForMessage(*host, "101"), "still");
        EXPECT_EQ(sendNetMessage(*host, Arg("101"), Arg("103"), Arg("here")), 1.0);
        EXPECT_EQ(waitForMessage(*alice, "103"), "here");
        // The lambda stores each polled count, so if waitUntil gives up, the expectation reports
        // the last value seen; the -1 shows up if no poll ran.
        double count = -1;
        waitUntil([&] { return (count = countNetPlayers(*alice)) == expectedCount; });
        EXPECT_EQ(count, expectedCount);
    }

    // Chosen when the fixture is built, before SetUp, so the host and every peer use the same
    // port.
    uint16_t port = freePort();
    OwnSession host, alice;
    std::optional<RawPeer> raw;
};

TEST_F(HostileInput, AnAnnouncedRawPlayerIsServedLikeAnyOther) {
    // Three visible players: 101, 103 and 104. The hidden 102 is not counted.
    EXPECT_EQ(countNetPlayers(*alice), 3.0);
    EXPECT_EQ(playerName(*alice, "104"), "raw");

    // A broadcast reaches the raw player with the recipient rewritten.
    EXPECT_EQ(sendNetMessage(*alice, Arg("103"), Arg("0"), Arg("all")), 1.0);
    std::optional<NetPacket> text = raw->readPacketOfType(NET_MSG_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(int32_t(text->to), 104);
    EXPECT_EQ(int32_t(text->from), 103);
    EXPECT_EQ(int32_t(text->dataLength), 3);
    // Six bytes are compared: "all" and three zeros, so the rest of the data area must be zeroed,
    // not carry leftover bytes.
    EXPECT_EQ(std::memcmp(text->data, "all\0\0\0", 6), 0);
    EXPECT_EQ(waitForMessage(*host, "101"), "all");

    // Its texts and requests are taken.
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 103, "from raw")));
    EXPECT_EQ(waitForMessage(*alice, "103"), "from raw");
    // The relayed text keeps the raw peer's id as its sender.
    EXPECT_EQ(lastSender(), "104");
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_REQ_COUNT, 0, 104)));
    std::optional<NetPacket> answer = raw->readPacketOfType(NET_REQ_COUNT);
    ASSERT_TRUE(answer);
    EXPECT_EQ(int32_t(answer->to), 104);
    // The host itself answers as id 0, with a four-byte data part holding one int.
    EXPECT_EQ(int32_t(answer->from), 0);
    EXPECT_EQ(int32_t(answer->dataLength), 4);
    EXPECT_EQ(packetInt(*answer), 3);

    NetPacket byId = makePacket(NET_REQ_PLAYER_ID, 0, 104);
    // Indices run over the visible players in id order, skipping the hidden 102; an index past the
    // last one answers 0.
    const std::pair<int32_t, int32_t> ids[] = {{0, 101}, {1, 103}, {2, 104}, {3, 0}};
    for (const auto& [n, id] : ids) {
        setPacketInt(byId, n);
        ASSERT_TRUE(raw->sendPacket(byId));
        answer = raw->readPacketOfType(NET_REQ_PLAYER_ID);
        ASSERT_TRUE(answer);
        EXPECT_EQ(packetInt(*answer), id) << "n = " << n;
    }
}

TEST_F(HostileInput, ABroadcastSkipsHiddenPlayersAndTheSender) {
    // A second raw player, hidden, between the visible ones.
    std::optional<RawPeer> hidden = RawPeer::connectTo(port);
    ASSERT_TRUE(hidden);
    // The second argument asks for a hidden player, which still takes the next id, 105.
    ASSERT_EQ(hidden->announce("", 1), 105);
    ASSERT_TRUE(raw->sendPacket(textPacket(104, NET_TO_EVERYBODY, "wide")));
    EXPECT_EQ(waitForMessage(*host, "101"), "wide");
    EXPECT_EQ(waitForMessage(*alice, "103"), "wide");
    ASSERT_TRUE(hidden->sendPacket(textPacket(105, 104, "via hidden")));
    // The hidden peer's text is the first one the raw peer reads, so the "wide" broadcast it sent
    // itself never came back to it.
    std::optional<NetPacket> first = raw->readPacketOfType(NET_MSG_TEXT);
    ASSERT_TRUE(first);
    EXPECT_EQ(std::string(first->data), "via hidden") << "the sender got its own broadcast";
    // Texts to a hidden player are not relayed.
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 105, "to hidden")));
    // Waiting for "after" gives the host time to handle "to hidden" first; only then is the hidden
    // peer polled for 100 ms.
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 101, "after")));
    EXPECT_EQ(waitForMessage(*host, "101"), "after");
    EXPECT_FALSE(hidden->readPacketOfType(NET_MSG_TEXT, 100));
}

TEST_F(HostileInput, SpoofedSendersAreIgnored) {
    ASSERT_TRUE(raw->sendPacket(textPacket(103, 101, "claims to be alice")));
    ASSERT_TRUE(raw->sendPacket(textPacket(101, 103, "claims to be the host player")));
    ASSERT_TRUE(raw->sendPacket(textPacket(0, 103, "claims to be the host")));
    ASSERT_TRUE(raw->sendPacket(textPacket(102, -1, "claims to be hidden")));
    // A request in alice's name, sent over the raw connection.
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_REQ_COUNT, 0, 103)));
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 101, "honest")));
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 103, "honest too")));
    // Had any spoofed text been delivered, it would sit ahead of "honest" in the queue and be
    // returned here instead. The pops below show that nothing else is queued.
    EXPECT_EQ(waitForMessage(*host, "101"), "honest");
    EXPECT_EQ(waitForMessage(*alice, "103"), "honest too");
    EXPECT_EQ(popMessage(*host, "101"), "");
    EXPECT_EQ(popMessage(*alice, "103"), "");
    // A second connection cannot speak for the first one's player either.
    std::optional<RawPeer> other = RawPeer::connectTo(port);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->sendPacket(textPacket(104, 101, "borrowed id")));
    ASSERT_TRUE(other->sendPacket(makePacket(NET_MSG_REMOVE, 0, 104)));
    othersGoOn(3);
    EXPECT_EQ(popMessage(*host, "101"), "");
}

TEST_F(HostileInput, OnlyAMachinesOwnPlayersCanBeRemovedByIt) {
    // Removals of alice's player, the host's player and the hidden one all come from a connection
    // that owns none of them.
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_MSG_REMOVE, 0, 103)));
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_MSG_REMOVE, 0, 101)));
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_MSG_REMOVE, 0, 102)));
    othersGoOn(3);
    EXPECT_EQ(playerName(*alice, "103"), "alice");
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_MSG_REMOVE, 0, 104)));
    // Removing its own 104 is taken, and the count drops from 3 to 2.
    othersGoOn(2);
}

TEST_F(HostileInput, InjectedIdsAreNotGivenToTheHostsPlayers) {
    std::atomic<bool> done{false};
    // Floods id assignments addressed to the host while the host creates players. Send failures
    // are ignored because the loop only stops on done.
    std::thread injector([&] {
        while (!done) {
            raw->sendPacket(makePacket(NET_MSG_ASSIGN_ID, 999, NET_HOST_ID));
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(createPlayer(*host, "mine"));
    // Set before the join so that the thread's loop ends.
    done = true;
    injector.join();
    // The five new ids follow on from 104 with no 999 among them.
    EXPECT_EQ(ids, (std::vector<std::string>{"105", "106", "107", "108", "109"}));
    // Replies pushed in from outside are not answers either.
    ASSERT_TRUE(raw->sendPacket(makePacket(NET_REQ_COUNT, 0, NET_HOST_ID)));
    // 8 is 101, 103 and 104 plus the five new players; the pushed-in count reply did not stand in
    // for the host's own answer.
    EXPECT_EQ(countNetPlayers(*host), 8.0);
}

TEST_F(HostileInput, BadDataLengthsAndTagsAreDropped) {
    // dataLength is written into the packet; wireBytes is how many bytes of it sendPacket actually
    // puts on the wire.
    struct Case {
        const char* what;
        int32_t dataLength;
        int32_t wireBytes;
        bool wrongTag;
    };
    const Case cases[] = {
        {"length -1", -1, 30, false},
        {"length 5000", 5000, 1044, false},
        {"length 5000 in a long frame", 5000, 1044, false},
        {"length beyond what was sent", 50, 30, false},
        {"length 1027", 1027, 1044, false},
        {"wrong tag", 4, 30, true},
        {"19 bytes", 0, 19, false},
    };
    for (const Case& c : cases) {
        NetPacket packet = textPacket(104, 101, "bad");
        // Past "bad" and its terminator the data is 'x', so a length reaching beyond the text
        // would show up as delivered x's in the pop check below.
        std::memset(packet.data + 4, 'x', sizeof packet.data - 4);
        packet.dataLength = c.dataLength;
        if (c.wrongTag) packet.tag[0] = 'q';
        ASSERT_TRUE(raw->sendPacket(packet, c.wireBytes)) << c.what;
    }
    // A frame far longer than a packet, whose data length field is then set to match its size.
    Bytes longFrame = packetBytes(textPacket(104, 101, "long"), NET_PACKET_BYTES);
    longFrame.resize(4000, 'L');
    std::memcpy(longFrame.data() + 5, "\xA0\x0F\0\0", 4);  // data length 4000
    ASSERT_TRUE(raw->sendFrame(longFrame));
    // "good" goes out after every bad packet. It arriving first, with nothing left queued
    // afterwards, shows each bad one was dropped without closing the connection.
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 101, "good")));
    EXPECT_EQ(waitForMessage(*host, "101"), "good");
    othersGoOn(3);
    EXPECT_EQ(popMessage(*host, "101"), "");
    ASSERT_TRUE(raw->sendPacket(textPacket(104, 103, "the raw peer is still heard")));
    EXPECT_EQ(waitForMessage(*alice, "103"), "the raw peer is still heard");
}

TEST_F(HostileInput, AFrameSentByteByByteArrives) {
    // 26 packet bytes wrapped in the frame header. Each byte goes in its own send with a pause, so
    // the host must join many partial reads.
    Bytes frame = frameBytes(packetBytes(textPacket(104, 101, "slowly"), 26));
    for (uint8_t byte : frame) {
        ASSERT_TRUE(raw->send(Bytes{byte}));
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(waitForMessage(*host, "101"), "slowly");
}

TEST_F(HostileInput, BrokenOrCutFramesCloseTheConnectionAndRemoveItsPlayers) {
    const std::pair<const char*, Bytes> cases[] = {
        {"broken header", {'X', 'L', 0x00, 0x14}},
        {"length above any frame", {'N', 'L', 0xFF, 0xFF}},
        {"cut mid-payload, then closed", {'N', 'L', 0x00, 0x40, 'Q', 'R', 'V', 'N', 3}},
    };
    // Visible players before each case: the new peer adds one, and its broken frame must take that
    // one away again.
    double count = 3;
    for (const auto& [what, bytes] : cases) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port);
        ASSERT_TRUE(peer) << what;
        // Each new peer gets an id above the raw peer's 104.
        ASSERT_GT(peer->announce(what), 104) << what;
        othersGoOn(count + 1);
        ASSERT_TRUE(peer->send(bytes)) << what;
        // Only the cut case starts with 'N' and has 0x00 as its third byte. That header promises
        // more than is sent, so the host waits, and the peer closes itself. In the other two cases
        // the host must close.
        if (bytes[0] == 'N' && bytes[2] == 0x00) {
            peer->close();
        } else {
            EXPECT_TRUE(peer->waitClosed()) << what << ": the host closes the connection";
        }
        othersGoOn(count);
    }
    // The raw peer's player is untouched by the other connections' failures.
    EXPECT_EQ(playerName(*alice, "104"), "raw");
}

TEST_F(HostileInput, APeerThatNeverReadsHoldsNobodyUp) {
    std::optional<RawPeer> deaf = RawPeer::connectTo(port, 2048);
    ASSERT_TRUE(deaf);
    ASSERT_EQ(deaf->announce("deaf"), 105);
    const std::string text(1000, 'w');
    // 400 broadcasts of about 1003 bytes each, roughly 400 KB, which the deaf peer never reads.
    constexpr int TEXTS = 400;
    for (int i = 0; i < TEXTS; ++i) {
        ASSERT_EQ(sendNetMessage(*alice, Arg("103"), Arg("0"), Arg(std::to_string(i) + text)), 1.0);
    }
    for (int i = 0; i < TEXTS; ++i) {
        std::optional<std::string> got = waitForMessage(*host, "101");
        ASSERT_TRUE(got) << "text " << i;
        // Every text reaches the host in order despite the deaf peer's unread backlog.
        ASSERT_EQ(*got, std::to_string(i) + text);
    }
    // 4 counts the deaf player, still in: 101, 103, 104 and 105.
    othersGoOn(4);
}

TEST_F(HostileInput, ConnectionsBeyondAHundredAreClosedAtOnce) {
    // The host already keeps three: its own, alice's and the raw peer's.
    std::vector<RawPeer> peers;
    // With three connections already kept, 97 of these 101 fit under the hundred, and the last 4
    // are closed.
    for (int i = 0; i < 101; ++i) {
        std::optional<RawPeer> peer = RawPeer::connectTo(port, 0, idleSource(i).c_str());
        ASSERT_TRUE(peer) << i;
        peers.push_back(std::move(*peer));
    }
    for (size_t i = 0; i < peers.size(); ++i) ASSERT_TRUE(peers[i].sendPacket(announcePacket("many", 0))) << i;
    int served = 0;
    int closed = 0;
    for (size_t i = 0; i < peers.size(); ++i) {
        // Only the first 97 peers are expected to be served, each with a fresh id of 105 or above.
        if (i < 97) {
            std::optional<NetPacket> assign = peers[i].readPacketOfType(NET_MSG_ASSIGN_ID);
            served += assign && assign->to >= 105 ? 1 : 0;
        } else {
            closed += peers[i].waitClosed() ? 1 : 0;
        }
    }
    EXPECT_EQ(served, 97);
    EXPECT_EQ(closed, 4);
    // 100 visible players: the fixture's three plus the 97 served.
    othersGoOn(3 + 97);
    // The count falling back to 3 shows that the destroyed peers' players were removed.
    peers.clear();
    othersGoOn(3);
    OwnSession late;
    // The late join only succeeds if the host freed the slots of the peers that left.
    EXPECT_EQ(joinNetServer(*late, Arg("127.0.0.1"), Arg(portText(port))), 1.0) << "room again once they left";
}

}  // namespace
