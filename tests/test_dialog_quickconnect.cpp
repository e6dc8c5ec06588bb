/*
 * Drives the Quick Connect dialog as a player would: text goes into the fields, a button is
 * clicked while the dialog runs modally, and the tests then look at the result code, the resolved
 * address, the messages seen and the settings file on disk. Fixture tests start with a temporary
 * folder, frame and settings store of their own, so nothing saved by one reaches another. Within a
 * test, successive dialogs share that store, so loops have to reset the keys they check. The order
 * is fill in, show, read the results, then Destroy. The last test calls ParsePort directly, with
 * no window.
 */
#include "dialogs/quickconnect.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

class QuickConnectTest : public testing::Test
{
protected:
    void SetUp() override { m_frame = new SettingsFrame(m_dir.File("ombrel.cfg")); }
    // Destroy rather than delete, because wxWidgets puts off freeing a top-level window until its
    // pending events are handled. The folder outlives this call, as members are destroyed after
    // TearDown.
    void TearDown() override { m_frame->Destroy(); }

    // The new dialog takes its starting values from the store, so settings must be written before
    // this call. The caller destroys the dialog.
    QuickConnect* Open() { return new QuickConnect(m_frame); }
    static void Type(QuickConnect* dialog, const wxString& host, const wxString& port)
    {
        FindById<wxTextCtrl>(dialog, 10016)->SetValue(host);
        FindById<wxTextCtrl>(dialog, 10017)->SetValue(port);
    }
    wxFileConfig& Config() { return m_frame->Store().Config(); }
    // Writes the key and saves the whole store, including earlier unsaved writes. A failing ASSERT
    // leaves only this helper: the calling test carries on with the failure recorded.
    void SaveSetting(const wxString& key, const wxString& value)
    {
        Config().Write(key, value);
        ASSERT_TRUE(m_frame->Store().Save());
    }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
};

} // namespace

TEST_F(QuickConnectTest, LayoutFollowsTheWindowPattern)
{
    // Created by class name and then Create, the two-step way, which needs the class to be
    // registered with wxWidgets' run-time type information. An unknown name or another type gives
    // null.
    auto* created = wxDynamicCast(wxCreateDynamicObject("QuickConnect"), QuickConnect);
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->Create(m_frame, 10003, "Quick Connect", wxDefaultPosition, wxSize(400, 300)));
    EXPECT_TRUE(created->HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    EXPECT_EQ(created->GetId(), 10003);
    EXPECT_EQ(created->GetSize(), created->GetMinSize());   // fitted: the 400 x 300 asked for is replaced
    EXPECT_NE(created->GetSize(), wxSize(400, 300));
    ASSERT_NE(FindById<wxTextCtrl>(created, 10016), nullptr);
    ASSERT_NE(FindById<wxTextCtrl>(created, 10017), nullptr);
    EXPECT_NE(FindById<wxButton>(created, wxID_OK), nullptr);
    EXPECT_NE(FindById<wxButton>(created, wxID_CANCEL), nullptr);
    EXPECT_TRUE(FindById<wxTextCtrl>(created, 10016)->IsEmpty());   // no keys yet
    EXPECT_FALSE(created->GetBitmapResource("images/connect.png").IsOk());
    EXPECT_TRUE(QuickConnect::ShowToolTips());
    created->Destroy();
}

TEST_F(QuickConnectTest, BadEntriesAreNamedInAMessageAndTheDialogStaysOpen)
{
    // Saving is on, so that the missing Server key checked below shows that a refused entry is not
    // saved. With saving off it would prove nothing.
    SaveSetting("/General/QuickConnectSave", "1");
    // The host is checked first: with both fields empty, only the host is asked for. Spaces are
    // not trimmed, so " 4000" is refused although "4000" is fine. Numbers past 65535 must not wrap
    // round: cut to 16 bits, 70000 would pass as 4464 (70000 - 65536).
    const struct {
        const char* host;
        const char* port;
        const char* named;   // what the message must contain
    } cases[] = {
        {"", "", "Please enter a host name."},
        {"", "4000", "Please enter a host name."},
        {"127.0.0.1", "", "Please enter a port."},
        {"no-such-host.invalid", "4000", "\"no-such-host.invalid\""},
        {"   ", "4000", "\"   \""},
        {"127.0.0.1", "0", "\"0\""},
        {"127.0.0.1", "65536", "\"65536\""},
        {"127.0.0.1", "70000", "\"70000\""},
        {"127.0.0.1", "99999999999999999999", "\"99999999999999999999\""},
        {"127.0.0.1", "4000abc", "\"4000abc\""},
        {"127.0.0.1", "-1", "\"-1\""},
        {"127.0.0.1", " 4000", "\" 4000\""},
        {"127.0.0.1", "no-such-service", "\"no-such-service\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.port);
        QuickConnect* dialog = Open();
        Type(dialog, c.host, c.port);
        SeenMessage seen;
        bool stillOpen = false;
        // The lambda runs while the dialog is modal. A refused OK leaves it open, so the lambda
        // has to end it itself or ShowModalForReal would not return; IsModal is read before that,
        // while it still tells whether OK closed the dialog.
        int result = ShowModalForReal(dialog, [&] {
            wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen));
            stillOpen = dialog->IsModal();
            dialog->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_TRUE(stillOpen);
        EXPECT_NE(seen.message.Find(c.named), wxNOT_FOUND) << seen.message.utf8_str().data();
        EXPECT_EQ(seen.caption, "Message");
        // Masked, so that other style bits, such as an icon, do not matter.
        EXPECT_EQ(seen.style & (wxOK | wxCENTRE), wxOK | wxCENTRE);
        EXPECT_EQ(FindById<wxTextCtrl>(dialog, 10016)->GetValue(), c.host);   // kept as typed
        EXPECT_EQ(FindById<wxTextCtrl>(dialog, 10017)->GetValue(), c.port);
        EXPECT_FALSE(Config().HasEntry("/General/Server"));
        wxIPV4address unused;
        EXPECT_FALSE(dialog->getAddr(&unused));
        dialog->Destroy();
    }
}

TEST_F(QuickConnectTest, AcceptedEntriesGiveAResolvedAddress)
{
    // "telnet" needs a service lookup to become 23, and "localhost" has to resolve to the numeric
    // address. "04000" is read as decimal: taken as octal it would give 2048. 1 and 65535 are the
    // ends of the valid range.
    const struct {
        const char* host;
        const char* port;
        unsigned short number;
    } cases[] = {
        {"127.0.0.1", "4000", 4000},
        {"localhost", "telnet", 23},
        {"127.0.0.1", "1", 1},
        {"127.0.0.1", "65535", 65535},
        {"127.0.0.1", "04000", 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.port);
        QuickConnect* dialog = Open();
        Type(dialog, c.host, c.port);
        int result = ShowModalForReal(dialog, [&] { Click(dialog, wxID_OK); });
        EXPECT_EQ(result, wxID_OK);
        wxIPV4address address;
        EXPECT_TRUE(dialog->getAddr(&address));
        EXPECT_EQ(address.IPAddress(), "127.0.0.1");
        EXPECT_EQ(address.Service(), c.number);
        dialog->Destroy();
    }
}

// Saving follows "Save QuickConnect settings" as Preferences shows it: ticked unless the setting reads as 0.
TEST_F(QuickConnectTest, SavesHostAndPortOnlyWhenSavingIsOn)
{
    const wxString path = m_frame->Store().Path();
    struct Case
    {
        const char* setting;   // nullptr: absent, as on a fresh install
        bool saves;
    };
    // The setting is compared as a number: "00" turns saving off just as "0" does, while "yes",
    // which is no number, leaves it on.
    const Case cases[] = {{"0", false}, {"00", false}, {nullptr, true}, {"1", true}, {"yes", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(absent)");
        // All cases share one store. Without this, the values saved by the absent case would still
        // be there for "1", which would then pass even if it saved nothing.
        Config().DeleteEntry("/General/Server");
        Config().DeleteEntry("/General/Port");
        if (c.setting) {
            SaveSetting("/General/QuickConnectSave", c.setting);
        } else {
            Config().DeleteEntry("/General/QuickConnectSave");
            ASSERT_TRUE(m_frame->Store().Save());
        }
        // Taken after the setup has been saved, so a later difference can come only from the
        // dialog.
        const wxString before = ReadFileBytes(path);
        QuickConnect* dialog = Open();
        Type(dialog, "127.0.0.1", "4000");
        EXPECT_EQ(ShowModalForReal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
        dialog->Destroy();
        // The empty default makes an absent key compare equal to "".
        EXPECT_EQ(Config().Read("/General/Server", wxString()), c.saves ? "127.0.0.1" : "");
        EXPECT_EQ(Config().Read("/General/Port", wxString()), c.saves ? "4000" : "");
        if (!c.saves) {
            EXPECT_EQ(ReadFileBytes(path), before);
        }
    }

    SaveSetting("/General/QuickConnectSave", "1");
    QuickConnect* dialog = Open();
    // The names are saved as typed: the file must hold "telnet" and "localhost", not 23 and
    // 127.0.0.1.
    Type(dialog, "localhost", "telnet");
    auto* secure = FindById<wxCheckBox>(dialog, 10200);
    ASSERT_NE(secure, nullptr);
    EXPECT_EQ(secure->GetLabel(), "Secure connection (TLS)");
    EXPECT_FALSE(secure->GetValue());
    EXPECT_TRUE(secure->IsShown());
    secure->SetValue(true);
    EXPECT_EQ(ShowModalForReal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
    EXPECT_TRUE(dialog->IsSecure());
    EXPECT_EQ(dialog->GetHost(), "localhost");
    dialog->Destroy();
    const wxString file = ReadFileBytes(path);   // written at once
    EXPECT_NE(file.Find("Server=localhost"), wxNOT_FOUND) << file.utf8_str().data();
    EXPECT_NE(file.Find("Port=telnet"), wxNOT_FOUND);
    EXPECT_NE(file.Find("Secure=1"), wxNOT_FOUND);

    m_frame->Reopen();   // the next start shows them
    QuickConnect* next = Open();
    EXPECT_EQ(FindById<wxTextCtrl>(next, 10016)->GetValue(), "localhost");
    EXPECT_EQ(FindById<wxTextCtrl>(next, 10017)->GetValue(), "telnet");
    EXPECT_TRUE(FindById<wxCheckBox>(next, 10200)->GetValue());
    next->Destroy();
}

TEST_F(QuickConnectTest, WithSavingOffTheFieldsStillStartWithTheLastSavedValues)
{
    Config().Write("/General/Server", "mud.example.org");
    Config().Write("/General/Port", "4000");
    SaveSetting("/General/QuickConnectSave", "0");
    QuickConnect* dialog = Open();
    EXPECT_EQ(FindById<wxTextCtrl>(dialog, 10016)->GetValue(), "mud.example.org");
    EXPECT_EQ(FindById<wxTextCtrl>(dialog, 10017)->GetValue(), "4000");
    dialog->SuggestAddress("127.0.0.1", "4201");   // a suggestion never replaces a saved value
    EXPECT_EQ(FindById<wxTextCtrl>(dialog, 10016)->GetValue(), "mud.example.org");
    dialog->Destroy();
}

TEST_F(QuickConnectTest, CancelNeverShowsAMessageNorWrites)
{
    // With saving on, only the cancelling can be what keeps the file unchanged.
    SaveSetting("/General/QuickConnectSave", "1");
    const wxString before = ReadFileBytes(m_frame->Store().Path());
    QuickConnect* dialog = Open();
    Type(dialog, "", "");   // would be refused by OK
    EXPECT_EQ(ShowModalForReal(dialog, [&] { Click(dialog, wxID_CANCEL); }), wxID_CANCEL);
    dialog->Destroy();
    dialog = Open();
    // Entries that OK would accept and save, so the close box is shown to discard good values too.
    Type(dialog, "127.0.0.1", "4000");
    EXPECT_EQ(ShowModalForReal(dialog, [&] { dialog->Close(); }), wxID_CANCEL);   // the close box
    dialog->Destroy();
    EXPECT_FALSE(Config().HasEntry("/General/Server"));
    EXPECT_EQ(ReadFileBytes(m_frame->Store().Path()), before);
}

TEST_F(QuickConnectTest, FailedSaveIsReportedAndTheConnectionStillGoesAhead)
{
    // A plain file takes the name the settings folder would need. No folder can be made there, so
    // saving fails whatever rights the user running the test has. The inner block closes the file
    // before the frame uses the path.
    TempDir dir;
    {
        wxFile blocker(dir.File("not-a-folder"), wxFile::write);
    }
    auto* frame = new SettingsFrame(dir.File("not-a-folder/ombrel.cfg"));
    // Written to memory only: SaveSetting would use the fixture's frame, and a save to this path
    // has to fail.
    frame->Store().Config().Write("/General/QuickConnectSave", "1");
    auto* dialog = new QuickConnect(frame);
    Type(dialog, "127.0.0.1", "4000");
    SeenMessage seen;
    int result = ShowModalForReal(dialog, [&] { wxTEST_DIALOG(Click(dialog, wxID_OK), ExpectMessage(&seen)); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_NE(seen.message.Find(dir.File("not-a-folder/ombrel.cfg")), wxNOT_FOUND) << seen.message.utf8_str().data();
    EXPECT_EQ(seen.caption, "Message");
    wxIPV4address address;
    EXPECT_TRUE(dialog->getAddr(&address));
    EXPECT_EQ(address.Service(), 4000);
    EXPECT_EQ(frame->Store().Config().Read("/General/Server"), "127.0.0.1");   // kept for a later save
    dialog->Destroy();
    frame->Destroy();
}

TEST_F(QuickConnectTest, WorksWithoutASettingsStore)
{
    // A plain wxFrame has no settings store to offer, so the dialog must open and accept its
    // entries without one.
    auto* lone = new wxFrame(nullptr, wxID_ANY, "no store");
    auto* dialog = new QuickConnect(lone);
    Type(dialog, "127.0.0.1", "4000");
    EXPECT_EQ(ShowModalForReal(dialog, [&] { Click(dialog, wxID_OK); }), wxID_OK);
    dialog->Destroy();
    lone->Destroy();
}

TEST(ParsePort, NumbersAndServiceNames)
{
    unsigned short port = 0;
    EXPECT_TRUE(ParsePort("23", &port));
    EXPECT_EQ(port, 23);
    EXPECT_TRUE(ParsePort("telnet", &port));
    EXPECT_EQ(port, 23);
    // The whole text must be digits or a known service name. A strtol-style parse would take "+23"
    // as 23 and stop at 2 in "2 3"; both are refused here.
    for (const char* bad : {"", "0", "65536", "4000abc", "+23", "2 3", "no-such-service"}) {
        EXPECT_FALSE(ParsePort(bad, &port)) << bad;
    }
}
