// A host and clients in separate processes, each a driver program running
// the networking commands on the runtime's own session.
#include "tests/network/driver_process.h"
#include "tests/network/net_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(TwoProcesses, HostAndClientEndToEnd) {
    std::string port = portText(freePort());
    DriverProcess host;
    ASSERT_EQ(host.command("host " + port), "1");
    ASSERT_EQ(host.command("create hoster"), "101");

    DriverProcess client;
    ASSERT_EQ(client.command("join 127.0.0.1 " + port), "1");
    ASSERT_EQ(client.command("create bob"), "103");

    EXPECT_EQ(client.command("send 103 101 hello host"), "1");
    EXPECT_EQ(host.command("await 101 3000"), "hello host");
    EXPECT_EQ(host.command("sender"), "103");
    EXPECT_EQ(host.command("send 101 0 hello all"), "1");
    EXPECT_EQ(client.command("await 103 3000"), "hello all");
    EXPECT_EQ(client.command("pop 103"), "");
    EXPECT_EQ(host.command("pop 101"), "") << "no copy of its own broadcast";

    EXPECT_EQ(host.command("count"), "2");
    EXPECT_EQ(client.command("name 101"), "hoster");
    EXPECT_EQ(client.command("id 1"), "103");

    // A client that ends normally announces its players as leaving.
    EXPECT_EQ(client.command("quit"), "bye");
    EXPECT_EQ(client.finish(), 0);
    EXPECT_EQ(host.command("await-count 1 3000"), "1");

    // One that dies without a word loses its players when its connection goes.
    DriverProcess crashing;
    ASSERT_EQ(crashing.command("join - " + port), "1");
    ASSERT_NE(crashing.command("create carol"), "-1");
    EXPECT_EQ(host.command("await-count 2 3000"), "2");
    crashing.kill();
    EXPECT_EQ(host.command("await-count 1 3000"), "1");
    EXPECT_EQ(host.command("id 0"), "101");
}

}  // namespace
