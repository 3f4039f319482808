// A client session against a host written here that speaks the frames
// itself: the exact bytes of an announce, a request, a text and the removals
// at release; replies of another type, negative ids and late ids.
#include "network/net_commands.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

#include <future>

namespace {

Bytes int32Bytes(int32_t value) {
    auto u = static_cast<uint32_t>(value);
    return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}

// The frame header and packet head of a packet as it must travel.
Bytes expectedHead(uint16_t frameLength, uint8_t type, int32_t dataLength, int32_t to, int32_t from) {
    Bytes bytes = {'N', 'L', uint8_t(frameLength >> 8), uint8_t(frameLength), 'Q', 'R', 'V', 'N', type};
    for (int32_t field : {dataLength, to, from}) {
        Bytes b = int32Bytes(field);
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

Bytes concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

NetPacket reply(uint8_t type, int32_t to, int32_t value) {
    NetPacket packet = makePacket(type, to, NET_HOST_ID);
    setPacketInt(packet, value);
    return packet;
}

class ClientAgainstRawHost : public ::testing::Test {
protected:
    // Joins, answering the hidden request player's announce with id 7
    // (after an id of -5 that must be ignored) and the hello.
    void joinAs7() {
        auto joined = std::async(std::launch::async, [this] {
            return joinNetServer(*client, Arg("127.0.0.1"), Arg(portText(rawHost.port())));
        });
        std::optional<RawPeer> accepted = rawHost.accept();
        ASSERT_TRUE(accepted);
        peer = std::move(*accepted);

        Bytes announce = peer->readRaw(4 + 172);
        Bytes record = concat(int32Bytes(-1), int32Bytes(-1));
        record.push_back(1);  // hidden
        record.push_back(0);  // not the host
        record.resize(record.size() + 130 + 12 + 3, 0);
        EXPECT_EQ(announce, concat(expectedHead(172, NET_MSG_ANNOUNCE, 152, 0, 0), record));

        ASSERT_TRUE(peer->sendPacket(makePacket(NET_MSG_ASSIGN_ID, -5, NET_HOST_ID)));
        ASSERT_TRUE(peer->sendPacket(makePacket(NET_MSG_ASSIGN_ID, 7, NET_HOST_ID)));
        Bytes hello = peer->readRaw(4 + 20);
        EXPECT_EQ(hello, concat(expectedHead(20, NET_REQ_HELLO, 0, 0, 7), Bytes{0, 0, 0}));
        ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_HELLO, 7, 1)));
        ASSERT_EQ(joined.get(), 1.0);
        EXPECT_EQ(client->ownRequestId, 7);
    }

    // Creates a player; the host answers its announce with the given id.
    std::string createAnswered(const char* name, int32_t id) {
        auto created = std::async(std::launch::async, [this, name] { return createPlayer(*client, name); });
        std::optional<NetPacket> announce = peer->readPacketOfType(NET_MSG_ANNOUNCE);
        EXPECT_TRUE(announce);
        if (announce) {
            char announced[NET_NAME_BYTES];
            recordName(*announce, announced);
            EXPECT_STREQ(announced, name);
            EXPECT_EQ(recordHidden(*announce), 0);
        }
        peer->sendPacket(makePacket(NET_MSG_ASSIGN_ID, id, NET_HOST_ID));
        return created.get();
    }

    RawHost rawHost;
    OwnSession client;
    std::optional<RawPeer> peer;
};

TEST_F(ClientAgainstRawHost, SpeaksTheExactBytes) {
    joinAs7();
    EXPECT_EQ(createAnswered("carol", 9), "9");

    EXPECT_EQ(sendNetMessage(*client, Arg("9"), Arg("0"), Arg("hi")), 1.0);
    EXPECT_EQ(peer->readRaw(4 + 22), concat(expectedHead(22, NET_MSG_TEXT, 2, -1, 9), Bytes{'h', 'i', 0, 0, 0}));

    EXPECT_EQ(removeNetPlayer(*client, Arg("9")), 1.0);
    EXPECT_EQ(peer->readRaw(4 + 20), concat(expectedHead(20, NET_MSG_REMOVE, 0, 0, 9), Bytes{0, 0, 0}));

    auto named = std::async(std::launch::async, [this] { return playerName(*client, "12"); });
    EXPECT_EQ(peer->readRaw(4 + 24), concat(expectedHead(24, NET_REQ_PLAYER_NAME, 4, 0, 7), Bytes{12, 0, 0, 0, 0, 0, 0}));
    NetPacket name = makePacket(NET_REQ_PLAYER_NAME, 7, NET_HOST_ID);
    setPacketText(name, "dave", 4, NET_NAME_MAX);
    ASSERT_TRUE(peer->sendPacket(name));
    EXPECT_EQ(named.get(), "dave");

    // Release: a removal for every local player with an id, in list order,
    // the hidden request player included; then the connection closes.
    client.release();
    EXPECT_EQ(peer->readRaw(4 + 20), concat(expectedHead(20, NET_MSG_REMOVE, 0, 0, 7), Bytes{0, 0, 0}));
    EXPECT_EQ(peer->readRaw(4 + 20), concat(expectedHead(20, NET_MSG_REMOVE, 0, 0, 9), Bytes{0, 0, 0}));
    EXPECT_TRUE(peer->waitClosed());
}

TEST_F(ClientAgainstRawHost, RepliesOfAnotherTypeAreNotAnswers) {
    joinAs7();
    auto counted = std::async(std::launch::async, [this] { return countNetPlayers(*client); });
    std::optional<NetPacket> request = peer->readPacketOfType(NET_REQ_COUNT);
    ASSERT_TRUE(request);
    EXPECT_EQ(int32_t(request->from), 7);
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_HELLO, 7, 1)));
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_PLAYER_ID, 7, 55)));
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_COUNT, 7, 42)));
    EXPECT_EQ(counted.get(), 42.0);

    auto id = std::async(std::launch::async, [this] { return playerId(*client, 3); });
    request = peer->readPacketOfType(NET_REQ_PLAYER_ID);
    ASSERT_TRUE(request);
    EXPECT_EQ(packetInt(*request), 3);
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_PLAYER_ID, 7, -2147483647)));
    EXPECT_EQ(id.get(), "-2147483647");

    // Type 100 is the first of the request types.
    auto asked = std::async(std::launch::async, [this] {
        NetPacket request = makePacket(NET_REQ_FIRST, 0, 0);
        int32_t answered = sendNetRequest(*client, request);
        return answered == 1 ? packetInt(request) : -1;
    });
    ASSERT_TRUE(peer->readPacketOfType(NET_REQ_FIRST));
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_FIRST, 7, 5)));
    EXPECT_EQ(asked.get(), 5);
}

TEST_F(ClientAgainstRawHost, TextsGoToTheirLocalPlayerOnly) {
    joinAs7();
    EXPECT_EQ(createAnswered("carol", 9), "9");
    EXPECT_EQ(createAnswered("erin", 10), "10");
    const std::pair<int32_t, const char*> texts[] = {{10, "to erin"}, {11, "to nobody"}, {7, "to hidden"},
                                                     {9, "to carol"}, {-1, "unrelayed"}};
    for (const auto& [to, text] : texts) ASSERT_TRUE(peer->sendPacket(textPacket(101, to, text)));
    EXPECT_EQ(waitForMessage(*client, "9"), "to carol");
    EXPECT_EQ(lastSender(), "101");
    EXPECT_EQ(popMessage(*client, "10"), "to erin");
    EXPECT_EQ(popMessage(*client, "10"), "");
    EXPECT_EQ(popMessage(*client, "9"), "");
    EXPECT_EQ(popMessage(*client, "7"), "");
}

TEST_F(ClientAgainstRawHost, APlayerWithoutAnIdInTimeIsGivenUp) {
    joinAs7();
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(createPlayer(*client, "late"), "-1");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    ASSERT_TRUE(peer->readPacketOfType(NET_MSG_ANNOUNCE));
    // The id that comes too late belongs to nobody: the next player gets
    // the id sent for it.
    ASSERT_TRUE(peer->sendPacket(makePacket(NET_MSG_ASSIGN_ID, 11, NET_HOST_ID)));
    // A reply sent behind it shows when the client has dealt with that id.
    auto counted = std::async(std::launch::async, [this] { return countNetPlayers(*client); });
    ASSERT_TRUE(peer->readPacketOfType(NET_REQ_COUNT));
    ASSERT_TRUE(peer->sendPacket(reply(NET_REQ_COUNT, 7, 0)));
    EXPECT_EQ(counted.get(), 0.0);
    EXPECT_EQ(createAnswered("next", 12), "12");
    ASSERT_TRUE(waitUntil([&] {
        SessionLock guard(*client);
        return client->localPlayers.size() == 2;
    }));
    SessionLock guard(*client);
    EXPECT_EQ(client->localPlayers.front().id, 7);
    EXPECT_EQ(client->localPlayers.back().id, 12);
}

TEST_F(ClientAgainstRawHost, AHostThatGoesAwayLeavesNoConnection) {
    joinAs7();
    peer->close();
    EXPECT_TRUE(waitUntil([&] { return client->clientSocket == -1; }));
    EXPECT_EQ(sendNetMessage(*client, Arg("7"), Arg("1"), Arg("x")), 0.0);
    EXPECT_EQ(countNetPlayers(*client), 0.0);
}

}  // namespace
