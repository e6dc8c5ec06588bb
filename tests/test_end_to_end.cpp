// Playing a real game: a private TinyMUX on 127.0.0.1, reached through the Quick Connect dialog.
#include "output/OutputView.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/QuickConnectAnswer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TinyMux.h"
#include "ui/Ids.h"

#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

using testsupport::FillQuickConnect;
using testsupport::WaitUntil;

class EndToEnd : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxString Status() { return m_frame->GetStatusBar()->GetStatusText(0); }
    bool Shows(const wxString& text, int ms = 10000)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, ms);
    }
    wxColour ColourOf(const wxString& word)
    {
        const wxString all = Output()->GetValue();
        wxTextAttr attr;
        EXPECT_TRUE(Output()->GetStyle(all.rfind(word), attr)) << word;
        return attr.GetTextColour();
    }
};

TEST_F(EndToEnd, LogInSeeColoursAndQuit)
{
    testsupport::TinyMux game;
    ASSERT_TRUE(game.Started()) << game.Error();

    // TinyMUX asks DO TERMINAL-TYPE on every connection: the player is told once the text is shown, and the
    // login is typed while the report shows.
    wxTEST_DIALOG(
        {
            Command(ID_TOOL_CONNECT);
            ASSERT_TRUE(WaitUntil([&] { return Status() == "Connected!"; }));
            ASSERT_TRUE(Shows("connect"));
        },
        FillQuickConnect("127.0.0.1", wxString::Format("%d", game.Port())));
    ASSERT_TRUE(WaitUntil([&] { return Reported() == "DO TERMINAL_TYPE"; }));
    EXPECT_FALSE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
    EXPECT_TRUE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_DISCONNECT));
    // The welcome screen arrives whole, its telnet requests removed.
    EXPECT_FALSE(Output()->GetValue().Contains(wxUniChar(0xFF)));

    Type("connect wizard potrzebie");
    ASSERT_TRUE(Shows("Limbo"));
    // The game asked for the terminal type and the window size, and got them.
    Type("think size [width(me)]x[height(me)] type [terminfo(me)]");
    // The reply is the line that starts with "size" (the echoed command starts with "think"), once ended.
    wxString reply;
    ASSERT_TRUE(WaitUntil([&] {
        const wxString all = Output()->GetValue();
        const size_t start = all.find("\nsize ");
        const size_t end = start == wxString::npos ? start : all.find('\n', start + 1);
        if (end == wxString::npos) return false;
        reply = all.Mid(start + 1, end - start - 1);
        return true;
    })) << Output()->GetValue();
    EXPECT_TRUE(reply.Contains("OMBREL")) << reply;
    EXPECT_FALSE(reply.StartsWith("size 78x24")) << reply;   // TinyMUX's default: no NAWS
    Type("@set me=ANSI");
    ASSERT_TRUE(Shows("Set."));
    // Highlighted colours come as ESC[1m and the colour in lists of their own: bright, and bold.
    Type("think [ansi(hr,Red)] [ansi(hg,Green)] [ansi(hb,Blue)] [ansi(hx,Grey)] [ansi(r,dark)] plain");
    ASSERT_TRUE(Shows("Red Green Blue Grey dark plain"));
    EXPECT_EQ(ColourOf("Red"), wxColour(255, 85, 85));
    EXPECT_EQ(ColourOf("Green"), wxColour(85, 255, 85));
    EXPECT_EQ(ColourOf("Blue"), wxColour(85, 85, 255));
    EXPECT_EQ(ColourOf("Grey"), wxColour(85, 85, 85));
    EXPECT_EQ(ColourOf("dark"), wxColour(187, 0, 0));
    EXPECT_EQ(ColourOf("plain"), wxColour(255, 255, 255));
    TextStyle red;
    ASSERT_TRUE(Output()->GetStyle(Output()->GetValue().rfind("Red"), red));
    EXPECT_TRUE(red.Has(TextStyle::Bold));
    Type("think 255:[chr(255)] 233:[chr(233)]");
    ASSERT_TRUE(Shows(wxString::FromUTF8("255:\xC3\xBF 233:\xC3\xA9")));
    Type("look");
    Type("think [ansi(hy,The sun)] rises over [ansi(c,the sea)]; a [ansi(hm,gull)] cries, [ansi(u,far)] and "
         "[ansi(hx,faint)]. [ansi(i,Inverse)] [ansi(hrB,alarm)]");
    ASSERT_TRUE(Shows("alarm"));

    Type("QUIT");
    ASSERT_TRUE(WaitUntil([&] { return Status() == "Disconnected!"; }));
    EXPECT_TRUE(Shows("*** TinyMUX Disconnected ***", 1000));
    EXPECT_TRUE(Shows("Connection closed by the server.", 1000));
    Type("look");
    EXPECT_TRUE(Shows("not connected: command not sent", 1000));
    if (!testsupport::ScreenshotFolder().empty()) {
        testsupport::Pump(300);
        EXPECT_TRUE(testsupport::SaveScreenshot(m_frame->GetScreenRect(), testsupport::ScreenshotFolder() + "ombrel.png"));
    }
    EXPECT_TRUE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
    EXPECT_FALSE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_DISCONNECT));
    EXPECT_FALSE(m_frame->IsConnected());

    // The history holds exactly what the pane shows (the echoed commands aside).
    wxString history;
    const ReceivedHistory& entries = *m_frame->GetMudOutput();
    for (size_t i = 0; i < entries.size(); ++i) history += entries[i];
    EXPECT_TRUE(history.Contains("Limbo(#0R)"));
    EXPECT_TRUE(history.Contains("\x1B[1m\x1B[31mRed\x1B[0m"));
}

TEST_F(EndToEnd, UnknownHostMakesNoAttempt)
{
    wxTEST_DIALOG(Command(ID_MENU_QUICK_CONNECT), FillQuickConnect("no-such-host.invalid", "4000"));
    EXPECT_EQ(Status(), "");
    EXPECT_FALSE(Output()->GetValue().Contains("Connecting"));
    EXPECT_TRUE(m_frame->GetToolBar()->GetToolEnabled(ID_TOOL_CONNECT));
    EXPECT_FALSE(m_frame->IsConnected());
}
