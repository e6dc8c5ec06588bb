// The private TinyMUX game that end-to-end tests play against, driven by a plain client socket.
#include "tests/support/LoopbackClient.h"
#include "tests/support/TinyMux.h"

#include <gtest/gtest.h>

#include <filesystem>

using testsupport::LoopbackClient;
using testsupport::TinyMux;

TEST(TinyMuxFixture, StartsLogsInQuitsAndStops)
{
    // Folder and port are copied out because mux is gone after the inner block. The checks below
    // it look at what its destructor left: no folder, and nothing listening on the port.
    std::string folder;
    int port = 0;
    {
        TinyMux mux;
        ASSERT_TRUE(mux.Started()) << mux.Error();
        folder = mux.Folder();
        port = mux.Port();

        LoopbackClient client(mux.Port());
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.ReadUntil("Welcome to TinyMUX"));
        // The server's telnet commands, four of three bytes each, must come before any text.
        EXPECT_EQ(client.Received().compare(0, 12, "\xff\xfb\x19\xff\xfd\x19\xff\xfd\x03\xff\xfd\x18"), 0);
        ASSERT_TRUE(testsupport::LogInAsWizard(client)) << client.Received();
        ASSERT_TRUE(client.SendLine("QUIT"));
        EXPECT_TRUE(client.ReadUntilClosed());
        EXPECT_NE(client.Received().find("*** TinyMUX Disconnected ***"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(LoopbackClient(port).Connected());
}

TEST(TinyMuxFixture, UsesTheGivenWelcomeScreen)
{
    TinyMux::Options options;
    options.connectText = "Hello \xe9\xff world\n";
    TinyMux mux(options);
    ASSERT_TRUE(mux.Started()) << mux.Error();
    LoopbackClient client(mux.Port());
    ASSERT_TRUE(client.ReadUntil("world\r\n"));
    // The first 24 bytes received precede the screen's text. The \n given arrives as \r\n, while
    // the bytes above ASCII arrive unchanged, 0xff included and not doubled.
    EXPECT_EQ(client.Received().substr(24), "Hello \xe9\xff world\r\n");
}
