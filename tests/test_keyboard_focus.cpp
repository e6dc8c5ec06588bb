// The keyboard is in the command field when the window opens and again after every dialog, played with real
// keys on a display with no window manager to hand the focus back.
#include "settings/SettingsLocation.h"
#include "dialogs/aboutombrel.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "ui/Ids.h"
#include "tests/support/MainWindowFixture.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using testsupport::Pump;
using testsupport::WaitUntil;

namespace {

// Keys under X go where the pointer is when no window holds the focus: the pointer waits in a corner that
// no window covers, so that only a window that took the keyboard gets them.
void PointerAway()
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    wxUIActionSimulator().MouseMove(screen.GetRight() - 1, screen.GetBottom() - 1);
    Pump(50);
}

} // namespace

class KeyboardFocus : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        PointerAway();
        MainWindowFixture::SetUp();
    }
    wxTextCtrl* Input() { return Find<wxTextCtrl>(ID_INPUT); }

    // Types text with real keys and waits until the command field holds it.
    bool TypedIntoCommandField(const wxString& text)
    {
        Input()->ChangeValue(wxString());
        wxUIActionSimulator().Text(text.utf8_str().data());
        return WaitUntil([&] { return Input()->GetValue() == text; }, 3000);
    }
};

TEST(KeyboardFocusAtStart, TheFirstKeysGoToTheCommandField)
{
    PointerAway();
    testsupport::TempDir settings;
    const wxString previousFolder = SetSettingsFolder(settings.Path());
    Ombrel* frame = CreateMainWindow();
    frame->Show();
    auto* input = testsupport::FindById<wxTextCtrl>(frame, ID_INPUT);
    // Keys typed before the window is there go to whatever had the keyboard: the player types once it is.
    ASSERT_TRUE(WaitUntil([&] { return frame->IsActive() && wxWindow::FindFocus() == input; }, 3000));
    wxUIActionSimulator().Text("look");
    EXPECT_TRUE(WaitUntil([&] { return input->GetValue() == "look"; }, 3000)) << input->GetValue();
    frame->Destroy();
    Pump(20);
    SetSettingsFolder(previousFolder);
}

// Each dialog is closed as a player would close it, with Escape; the next keys are the command field's.
TEST_F(KeyboardFocus, EveryDialogGivesTheKeyboardBackWhenItCloses)
{
    ASSERT_TRUE(TypedIntoCommandField("first"));
    const int commands[] = {ID_MENU_PREFERENCES, ID_MENU_QUICK_CONNECT, ID_MENU_ABOUT, ID_MENU_CONNECTIONS,
                            ID_MENU_SCRIPTS};
    for (int command : commands) {
        SCOPED_TRACE(command);
        testsupport::ShowNextForReal shown([](wxDialog* dialog) {
            WaitUntil([&] { return wxGetTopLevelParent(wxWindow::FindFocus()) == dialog; }, 3000);
            wxUIActionSimulator().Char(WXK_ESCAPE);
            if (!WaitUntil([&] { return !dialog->IsModal(); }, 3000)) {
                ADD_FAILURE() << "Escape did not close " << dialog->GetTitle();
                dialog->EndModal(wxID_CANCEL);
            }
        });
        Command(command);
        EXPECT_TRUE(shown.Shown());
        EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == Input(); }, 3000));
        EXPECT_TRUE(TypedIntoCommandField("look")) << Input()->GetValue();
    }
}
