// The box that tells the player about a telnet request: remembered "Do not show this again", and never
// taking the keys the player typed for the game.
#include "dialogs/ReportBox.h"
#include "output/OutputView.h"
#include "ui/GamePanel.h"
#include "ui/Ids.h"
#include "tests/support/KeyBurst.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/ScriptedServer.h"
#include "tests/test_dialog_fixture.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/sckaddr.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <X11/Xlib.h>

#include <functional>

using testsupport::ScriptedServer;
using testsupport::WaitUntil;
using Ms = std::chrono::milliseconds;

namespace {

// Answers one report box with OK, ticking "Do not show this again" when asked to.
class AnswerReport : public wxExpectModalBase<ReportBox, AnswerReport>
{
public:
    AnswerReport(wxString* seen, bool doNotShowAgain) : m_seen(seen), m_doNotShowAgain(doNotShowAgain) {}

protected:
    int OnInvoked(ReportBox* box) const override
    {
        *m_seen = box->GetMessage();
        EXPECT_EQ(box->GetCaption(), "Message");
        // A box answered here is never laid out: the tick goes where the check box would take it from.
        EXPECT_EQ(box->GetCheckBoxText(), "Do not show this again");
        EXPECT_FALSE(box->IsCheckBoxChecked());
        box->ShowCheckBox(box->GetCheckBoxText(), m_doNotShowAgain);
        return wxID_OK;
    }

private:
    wxString* m_seen;
    bool m_doNotShowAgain;
};

} // namespace

class TelnetReports : public MainWindowFixture
{
protected:
    OutputView* Output() { return Find<OutputView>(ID_OUTPUT); }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }
    bool OutputContains(const wxString& text)
    {
        return WaitUntil([&] { return Output()->GetValue().Contains(text); }, 10000);
    }
};

TEST_F(TelnetReports, DoNotShowAgainSilencesThatKindForGood)
{
    ScriptedServer first;
    first.Accept().Send("one\xFF\xFD\x18\xFF\xFD\x5B\r\n").Start();
    wxString terminalType, mxp;
    wxTEST_DIALOG(
        {
            ConnectTo(first.Port());
            ASSERT_TRUE(OutputContains("one"));
            WaitUntil([] { return false; }, 300);
        },
        AnswerReport(&terminalType, true), AnswerReport(&mxp, false));
    EXPECT_EQ(terminalType, "DO TERMINAL_TYPE");
    EXPECT_EQ(mxp, "DO MXP");
    EXPECT_TRUE(ReadFileBytes(m_frame->GetSettingsStore()->Path()).Contains("DO_TERMINAL_TYPE=1"));

    // The next connection, and the next start, tell only of what was not silenced.
    m_frame->Destroy();
    testsupport::Pump(50);
    m_frame = new Ombrel(nullptr, 10000, "Ombrel", wxDefaultPosition, wxSize(800, 600), wxDEFAULT_FRAME_STYLE);
    m_frame->Show();
    ScriptedServer second;
    second.Accept().Send("two\xFF\xFD\x18\xFF\xFD\x5B\r\n").Start();
    mxp.clear();
    wxTEST_DIALOG(
        {
            ConnectTo(second.Port());
            ASSERT_TRUE(OutputContains("two"));
            WaitUntil([] { return false; }, 300);
        },
        AnswerReport(&mxp, false));
    EXPECT_EQ(mxp, "DO MXP");
}

// The player is typing when the box opens: what was typed before it opened, and in its first moments, goes to
// the game; after that the box takes its keys. Keys are judged by when they were pressed: on a busy machine the
// program reads them late, and they still go to the game.
TEST_F(TelnetReports, KeysTypedForTheGameNeverPressTheBox)
{
    ScriptedServer server;
    server.Accept().Send("Welcome\r\n").ReceiveLine("look").ReceiveLine("say hi").Start();
    ConnectTo(server.Port());
    ASSERT_TRUE(OutputContains("Welcome"));
    Input()->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Input(); }, 2000));
    testsupport::Pump(100);

    wxUIActionSimulator keys;
    bool boxClosedByEnter = false;
    testsupport::ShowNextForReal realBox([&](wxDialog* dialog) {
        auto* box = dynamic_cast<ReportBox*>(dialog);
        ASSERT_TRUE(box);
        testsupport::PressKeysAtOnce("say hi\n");
        // The program is busy (a flood, a slow machine) past the box's first moments before it reads them.
        XSync(wxGetX11Display(), False);
        wxMilliSleep(KeysTypedAhead::kGuardMs + 300);
        EXPECT_TRUE(WaitUntil([&] { return server.Done(); }, 10000)) << server.Received();
        EXPECT_TRUE(box->IsModal());
        ASSERT_TRUE(WaitUntil([&] { return box->TakesKeys(); }, 5000));
        for (wxWindow* child : box->GetChildren())
            if (auto* check = dynamic_cast<wxCheckBox*>(child)) check->SetValue(true);
        keys.Char(WXK_RETURN);
        boxClosedByEnter = WaitUntil([&] { return !box->IsModal(); }, 5000);
        if (!boxClosedByEnter) box->EndModal(wxID_CANCEL);
    });
    // "look" and its Enter are on their way when the game's request opens the box.
    keys.Text("look");
    keys.Char(WXK_RETURN);
    XSync(wxGetX11Display(), False);
    static_cast<GameView&>(*m_frame->CurrentGame()).GameReport("DO TERMINAL_TYPE");
    wxTheApp->ProcessPendingEvents();
    ASSERT_TRUE(WaitUntil([&] { return realBox.Shown() && boxClosedByEnter; }, 10000));
    EXPECT_EQ(server.Error(), "");
    testsupport::Pump(100);
    EXPECT_EQ(server.Received(), "look\nsay hi\n");
    EXPECT_EQ(Input()->GetValue(), "");
    EXPECT_TRUE(ReadFileBytes(m_frame->GetSettingsStore()->Path()).Contains("DO_TERMINAL_TYPE=1"));
}
