// A game that speaks GMCP, MSDP and MSSP, played in the main window against a scripted server on
// 127.0.0.1: the client introduces itself, the player sees vitals gauges, the room in the status bar,
// channel lines in "Channels", the game's facts in "Game information" and every message in "GMCP and
// MSDP"; scripts read the tables in step with the text and send GMCP of their own.
#include "dialogs/GameDataWindow.h"
#include "dialogs/GameInfoWindow.h"
#include "output/OutputView.h"
#include "scripting/ScriptStore.h"
#include "settings/SettingsLocation.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/PixelProbe.h"
#include "tests/support/ScriptedServer.h"
#include "ui/GameDataViews.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "ui/VitalsBar.h"
#include "ui/filterwindow.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/socket.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using testsupport::ScreenPixels;
using testsupport::ScriptedServer;
using testsupport::WaitUntil;

// Frames data as one telnet subnegotiation: IAC SB, the option byte, the data, IAC SE. A 0xff
// inside data is not doubled, so callers pass data without that byte.
std::string Sb(int option, const std::string& data) { return "\xff\xfa"s + static_cast<char>(option) + data + "\xff\xf0"; }
std::string Gmcp(const std::string& data) { return Sb(201, data); }

// IAC WILL for options 201 (GMCP), 69 (MSDP) and 70 (MSSP); kIntroduction expects the answers in
// this order.
const std::string kWillAll = "\xff\xfb\xc9\xff\xfb\x45\xff\xfb\x46";
// The exact bytes the client must answer to kWillAll. IRE.Rift is in the module list because
// kScript handles IRE.Rift.List. The servers count this many bytes before they send game data, so
// a change to the client's version text or module list must be made here too.
const std::string kIntroduction =
    "\xff\xfd\xc9" + Gmcp("Core.Hello {\"client\":\"Ombrel\",\"version\":\"alpha\"}") +
    Gmcp("Core.Supports.Set [\"Char 1\",\"Room 1\",\"Comm.Channel 1\",\"IRE.Rift 1\"]") + "\xff\xfd\x45" +
    Sb(69, "\x01REPORT\x02HEALTH\x02HEALTH_MAX\x02MANA\x02MANA_MAX\x02MOVEMENT\x02MOVEMENT_MAX") + "\xff\xfd\x46";

// The rift handler does nothing when called; it is there to add its module to the introduction.
// The others leave a trace the server can check: hp 50 sends flee, "Where am I?" sends the current
// room's name, and ping sends a GMCP message.
const char* const kScript = R"(
on_gmcp("Char.Vitals", function(v) if v.hp < 100 then send("flee") end end)
on_gmcp("IRE.Rift.List", function() end)
trigger("^Where am I%?$", function() send("room is " .. gmcp.Room.Info.name) end)
alias("^ping$", function() send_gmcp("Core.Ping", {n = 1}) end)
)";

class GameDataInWindow : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The scripts are there at the start, as a player's are.
        ScriptSet scripts;
        Script script;
        script.name = "Data";
        script.body = kScript;
        scripts.scripts.push_back(script);
        // The store's path comes from SettingsFilePath, so the folder is switched to the test's
        // own for the save and then put back. This precedes the base SetUp so that the scripts are
        // on disk by the time it runs.
        const wxString previous = SetSettingsFolder(m_settingsDir.Path());
        ASSERT_TRUE(ScriptStore(ScriptStore::PathBeside(SettingsFilePath())).Save(scripts));
        SetSettingsFolder(previous);
        MainWindowFixture::SetUp();
    }
    // Two tabs hold two vitals bars with the same id, so a test with both passes the panel it
    // means; without one the search starts at the frame.
    VitalsBar* Vitals(wxWindow* in = nullptr) { return testsupport::FindById<VitalsBar>(in ? in : m_frame.get(), ID_VITALS); }
    std::vector<wxString> GaugeTexts(wxWindow* in = nullptr)
    {
        std::vector<wxString> texts;
        for (wxWindow* child : Vitals(in)->GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) texts.push_back(label->GetLabel());
        return texts;
    }
    // Takes each child that is not a label as a bar, in child order, which the tests rely on to be
    // Health, then Mana.
    std::vector<wxWindow*> GaugeBars()
    {
        std::vector<wxWindow*> bars;
        for (wxWindow* child : Vitals()->GetChildren())
            if (!dynamic_cast<wxStaticText*>(child)) bars.push_back(child);
        return bars;
    }
    // Looks only among the frame's direct children, and both the type and the whole title must
    // match. Null means no such window is open, which a test may also expect.
    template <typename T>
    T* TopLevel(const wxString& title)
    {
        for (wxWindow* child : m_frame->GetChildren())
            if (auto* window = dynamic_cast<T*>(child); window && window->GetTitle() == title) return window;
        return nullptr;
    }
};

} // namespace

TEST_F(GameDataInWindow, APlayerSeesVitalsRoomChannelsAndFactsWithoutAScript)
{
    ScriptedServer server;
    // Hello follows the data, so once it is on screen the data before it has been read too. The
    // long sleep keeps the connection open during the checks. The MSSP digits are written as
    // escapes because a plain digit after \x02 would be read as part of it: \x32\x33 is 23.
    server.Accept()
        .Send(kWillAll)
        .ReceiveBytes(kIntroduction.size())
        .Send(Gmcp("Char.Vitals {\"hp\":\"350\",\"maxhp\":\"400\",\"mp\":20,\"maxmp\":100,\"nl\":5}") +
              Gmcp("Room.Info {\"name\":\"Hall\",\"exits\":{\"s\":3,\"n\":1,\"up\":9}}") +
              Gmcp("Comm.Channel.Text {\"channel\":\"ooc\",\"talker\":\"Bob\",\"text\":\"\\u001b[32mBob: hi\\u001b[0m\"}") +
              Sb(70, "\x01NAME\x02Test MUD\x01PLAYERS\x02\x33\x01PORT\x02\x32\x33\x02\x34\x30\x30\x30") + "Hello\r\n")
        .Sleep(std::chrono::milliseconds(60000))
        .Start();
    EXPECT_FALSE(Vitals()->IsShown());   // no game, no gauges
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return ServerText().Contains("Hello"); }, 10000)) << ServerText();
    EXPECT_EQ(server.Received().substr(0, kIntroduction.size()), kIntroduction);

    ASSERT_TRUE(WaitUntil([&] { return Vitals()->IsShown(); }));
    // hp comes as a string and mp as a number, and both make a gauge; nl makes none.
    EXPECT_EQ(GaugeTexts(), (std::vector<wxString>{"Health 350/400", "Mana 20/100"}));
    // The game sent the exits as s, n, up; they are shown in order, without their numbers.
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(GameDataViews::kRoomField), "Hall - exits: n, s, up");

    // Each bar is filled to its share, in its colour, as the screen shows it.
    const std::vector<wxWindow*> bars = GaugeBars();
    ASSERT_EQ(bars.size(), 2u);
    testsupport::Pump(150);
    const ScreenPixels health = ScreenPixels::OfClientArea(bars[0]);
    const ScreenPixels mana = ScreenPixels::OfClientArea(bars[1]);
    ASSERT_FALSE(health.IsEmpty());
    // Filled pixels over all pixels of the bar: 350/400 gives 0.875 and 20/100 gives 0.2.
    const double healthShare = double(health.Count(VitalsBar::FillColour("Health"))) / (health.Width() * health.Height());
    const double manaShare = double(mana.Count(VitalsBar::FillColour("Mana"))) / (mana.Width() * mana.Height());
    EXPECT_NEAR(healthShare, 0.875, 0.02);
    EXPECT_NEAR(manaShare, 0.2, 0.02);

    // Channel lines wait for the player to open their window, in their colours.
    EXPECT_EQ(TopLevel<FilterWindow>("Channels"), nullptr);
    Command(ID_MENU_CHANNELS);
    FilterWindow* channels = TopLevel<FilterWindow>("Channels");
    ASSERT_TRUE(channels);
    // The colour codes are taken out of the text and become its style, checked below.
    EXPECT_EQ(channels->GetOutputWindow()->GetValue(), "Bob: hi\n");
    wxTextAttr style;
    ASSERT_TRUE(channels->GetOutputWindow()->GetStyle(0, style));
    EXPECT_EQ(style.GetTextColour(), wxColour(0, 187, 0));

    Command(ID_MENU_GAME_INFORMATION);
    auto* info = TopLevel<GameInfoWindow>("Game information");
    ASSERT_TRUE(info);
    wxListView* facts = info->List();
    ASSERT_EQ(facts->GetItemCount(), 3);
    EXPECT_EQ(facts->GetItemText(0, 0), "NAME");
    EXPECT_EQ(facts->GetItemText(0, 1), "Test MUD");
    EXPECT_EQ(facts->GetItemText(2, 0), "PORT");
    EXPECT_EQ(facts->GetItemText(2, 1), "23, 4000");

    Command(ID_MENU_GAME_DATA);
    auto* log = TopLevel<GameDataWindow>("GMCP and MSDP");
    ASSERT_TRUE(log);
    // The three GMCP messages from the game; neither the MSSP facts nor the client's own
    // introduction add to the count.
    EXPECT_EQ(log->Shown().size(), 3u);
    // Lower case finds "Hall", so the filter ignores case; only the Room.Info message holds it.
    log->FilterField()->SetValue("hall");
    ASSERT_EQ(log->Shown().size(), 1u);
}

TEST_F(GameDataInWindow, ScriptsReadTheTablesInStepWithTheTextAndSendGmcp)
{
    ScriptedServer server;
    server.Accept()
        .Send(kWillAll)
        .ReceiveBytes(kIntroduction.size())
        // One write: each line's trigger must see the room of its time.
        .Send(Gmcp("Room.Info {\"name\":\"Hall\"}") + "Where am I?\r\n" + Gmcp("Room.Info {\"name\":\"Garden\"}") +
              "Where am I?\r\n" + Gmcp("Char.Vitals {\"hp\":50,\"maxhp\":400}"))
        .ReceiveLine("room is Hall")
        .ReceiveLine("room is Garden")
        .ReceiveLine("flee")
        .ReceiveBytes(Gmcp("Core.Ping {\"n\":1}").size())
        .Start();
    ConnectTo(server.Port());
    // Typing waits for flee so that the ping is the last thing the server receives.
    ASSERT_TRUE(WaitUntil([&] { return server.Received().find("flee\n") != std::string::npos; }, 10000))
        << server.Error();
    Type("ping");
    ASSERT_TRUE(WaitUntil([&] { return server.Done(); }, 10000));
    EXPECT_EQ(server.Error(), "");
    const std::string received = server.Received();
    EXPECT_EQ(received.substr(0, kIntroduction.size()), kIntroduction);
    // Comparing everything after the introduction also shows that the typed word "ping" itself was
    // not sent.
    EXPECT_EQ(received.substr(kIntroduction.size()),
              "room is Hall\nroom is Garden\nflee\n" + Gmcp("Core.Ping {\"n\":1}"));
}

TEST_F(GameDataInWindow, ScriptsSendingToAGameThatDoesNotSpeakGmcpAreToldOnce)
{
    ScriptedServer server;
    server.Accept().Send("Welcome\r\n").Sleep(std::chrono::milliseconds(60000)).Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(WaitUntil([&] { return ServerText().Contains("Welcome"); }, 10000));
    Type("ping");
    Type("ping");
    const wxString shown = Find<OutputView>(ID_OUTPUT)->GetValue();
    EXPECT_NE(shown.Find("the game does not speak GMCP: GMCP message not sent."), wxNOT_FOUND) << shown;
    // The first and last places are the same only if the message appears once; the check above
    // rules out that both are "not found".
    EXPECT_EQ(shown.Find("the game does not speak GMCP"), shown.rfind("the game does not speak GMCP")) << shown;
    EXPECT_FALSE(Vitals()->IsShown());
}

// Two games in two tabs: each tab's gauges are its own game's, the status bar names the room of the tab
// in front, and each game's windows show that game, named after it.
TEST_F(GameDataInWindow, EachTabShowsItsOwnGamesData)
{
    ScriptedServer first, second;
    first.Accept()
        .Send(kWillAll)
        .ReceiveBytes(kIntroduction.size())
        .Send(Gmcp("Char.Vitals {\"hp\":350,\"maxhp\":400}") + Gmcp("Room.Info {\"name\":\"Hall\"}") +
              Gmcp("Comm.Channel.Text {\"channel\":\"ooc\",\"text\":\"First: hi\"}") + "First\r\n")
        .Sleep(std::chrono::milliseconds(60000))
        .Start();
    second.Accept()
        .Send(kWillAll)
        .ReceiveBytes(kIntroduction.size())
        .Send(Gmcp("Room.Info {\"name\":\"Garden\"}") +
              Gmcp("Comm.Channel.Text {\"channel\":\"ooc\",\"text\":\"Second: hi\"}") + "Second\r\n")
        .Sleep(std::chrono::milliseconds(60000))
        .Start();
    ConnectTo(first.Port());
    ASSERT_TRUE(WaitUntil([&] { return ServerText().Contains("First"); }, 10000));
    // Taken before AddGame, which puts the new tab in front and so makes it the current game.
    GamePanel* one = m_frame->CurrentGame();
    GamePanel* two = m_frame->AddGame();
    ConnectTo(second.Port());
    ASSERT_TRUE(WaitUntil([&] { return two->Output()->GetValue().Contains("Second"); }, 10000));
    wxStatusBar* status = m_frame->GetStatusBar();

    ASSERT_TRUE(WaitUntil([&] { return Vitals(one)->IsShown(); }));
    EXPECT_EQ(GaugeTexts(one), std::vector<wxString>{"Health 350/400"});
    EXPECT_FALSE(Vitals(two)->IsShown());   // the second game reports no vitals
    EXPECT_TRUE(WaitUntil([&] { return status->GetStatusText(GameDataViews::kRoomField) == "Garden"; }));
    auto* tabs = Find<wxNotebook>(ID_GAME_TABS);
    // SetSelection sends the page change events, as a click does, and the status bar must follow
    // at once: the next checks do not wait.
    tabs->SetSelection(0);
    EXPECT_EQ(status->GetStatusText(GameDataViews::kRoomField), "Hall");
    EXPECT_EQ(status->GetStatusText(0), "Connected!");

    // The menus open the windows of the tab in front, named after its game.
    Command(ID_MENU_CHANNELS);
    FilterWindow* firstChannels = TopLevel<FilterWindow>("Channels - " + one->Label());
    ASSERT_TRUE(firstChannels);
    EXPECT_EQ(firstChannels->GetOutputWindow()->GetValue(), "First: hi\n");
    Command(ID_MENU_GAME_DATA);
    auto* firstLog = TopLevel<GameDataWindow>("GMCP and MSDP - " + one->Label());
    ASSERT_TRUE(firstLog);
    EXPECT_EQ(firstLog->Shown().size(), 3u);
    tabs->SetSelection(1);
    Command(ID_MENU_CHANNELS);
    FilterWindow* secondChannels = TopLevel<FilterWindow>("Channels - " + two->Label());
    ASSERT_TRUE(secondChannels);
    EXPECT_NE(secondChannels, firstChannels);
    EXPECT_EQ(secondChannels->GetOutputWindow()->GetValue(), "Second: hi\n");
    Command(ID_MENU_GAME_INFORMATION);
    // A weak reference turns null when the window is deleted, where a plain pointer would dangle.
    wxWeakRef<GameInfoWindow> secondInfo = TopLevel<GameInfoWindow>("Game information - " + two->Label());
    ASSERT_TRUE(secondInfo);

    // A game's windows close with its tab; the other game's stay.
    wxWeakRef<GameDataWindow> firstLogRef = firstLog;
    wxTEST_DIALOG(EXPECT_TRUE(m_frame->CloseGame(two)), wxExpectModal<wxMessageDialog>(wxID_YES));
    // wxWidgets may delete a closed top-level window only later, from the event loop, hence the
    // wait.
    ASSERT_TRUE(WaitUntil([&] { return !secondInfo; }));
    EXPECT_TRUE(firstLogRef);
    EXPECT_EQ(status->GetStatusText(GameDataViews::kRoomField), "Hall");
}
