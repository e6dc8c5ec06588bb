// Every dialog from the keyboard alone, with real key presses: Tab goes through its controls in the order
// they are laid out (down the page, left to right within a row) and round again, never stopping in a
// field that takes the Tab for itself, and Escape cancels.
#include "dialogs/characterdialog.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
#include "dialogs/editfilterdlg.h"
#include "dialogs/preferences.h"
#include "dialogs/quickconnect.h"
#include "dialogs/worlddialog.h"
#include "tests/support/KeyboardFocus.h"
#include "tests/support/MainWindowFixture.h"

#include <gtk/gtk.h>
#include <wx/stc/stc.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using testsupport::WaitUntil;

namespace {

// What a screen reader calls the control that has the keyboard.
std::string FocusName()
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus) return "(nothing)";
    GtkWidget* widget = focus->GetConnectWidget() ? focus->GetConnectWidget() : focus->m_widget;
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name && *name ? name : "(no name: " + wxString(focus->GetClassInfo()->GetClassName()).utf8_string() + ")";
}

class DialogKeys : public MainWindowFixture
{
protected:
    // Goes round the dialog with Tab from where it puts the keyboard, then presses Escape: what had the
    // keyboard in turn. The script editor keeps Tab for indenting; Ctrl+Tab leaves it.
    std::vector<std::string> TabRound(wxDialog* dialog, size_t stops)
    {
        std::vector<std::string> seen;
        const int result = testsupport::ShowModalForReal(dialog, [&] {
            wxUIActionSimulator keys;
            seen.push_back(FocusName());
            for (size_t i = 0; i < stops; ++i) {
                wxWindow* before = wxWindow::FindFocus();
                keys.Char(WXK_TAB, dynamic_cast<wxStyledTextCtrl*>(before) ? wxMOD_CONTROL : wxMOD_NONE);
                if (!WaitUntil([&] { return wxWindow::FindFocus() != before; }, 3000)) {
                    seen.push_back("(stuck in " + FocusName() + ")");
                    break;
                }
                seen.push_back(FocusName());
            }
            keys.Char(WXK_ESCAPE);
        });
        EXPECT_EQ(result, wxID_CANCEL) << "Escape did not cancel " << dialog->GetTitle();
        dialog->Destroy();
        return seen;
    }

    // Tab goes round `order` once, from wherever the dialog put the keyboard, and back to that control.
    void ExpectRound(wxDialog* dialog, const std::vector<std::string>& order)
    {
        const std::string title(dialog->GetTitle().utf8_string());
        const std::vector<std::string> seen = TabRound(dialog, order.size());
        std::string told;
        for (const std::string& name : seen) told += "  " + name + "\n";
        const auto start = std::find(order.begin(), order.end(), seen.front());
        ASSERT_NE(start, order.end()) << title << " starts in a control not in the round:\n" << told;
        std::vector<std::string> expected(start, order.end());
        expected.insert(expected.end(), order.begin(), start + 1);
        EXPECT_EQ(seen, expected) << title << ":\n" << told;
    }
};

} // namespace

TEST_F(DialogKeys, TabFollowsTheLayoutAndEscapeCancels)
{
    World world;
    world.name = "Tavern";
    Character character;
    character.name = "Anna";
    // Buttons at the foot stand as the desktop places them, Cancel left of OK. A radio button is one stop
    // for its group, which the arrows go through; buttons that cannot act yet (Modify with nothing chosen)
    // are not stops.
    ExpectRound(new Preferences(m_frame),
                {"Use Colours", "Use Custom Colours", "Select Custom Colours", "Carriage return repeats last command",
                 "Echo locally", "Allow multiple commands on one line", "Command separator:",
                 "Ombrel command character:", "Keypad walks (8 north, 2 south, 5 look...)",
                 "Show new text below while scrolled back", "Global configuration",
                 "Save QuickConnect settings", "Accessible mode: new text is said through the screen reader",
                 "Speak new text with the desktop's speech service", "Cancel", "OK"});
    ExpectRound(new Connections(m_frame), {"MUDs", "New", "Characters", "Cancel", "OK"});
    ExpectRound(new QuickConnect(m_frame), {"Host:", "Port:", "Secure connection (TLS)", "Cancel", "OK"});
    ExpectRound(new WorldDialog(m_frame, "Edit Game", world, wxArrayString()),
                {"Name:", "Host:", "Port:", "Secure connection (TLS)", "Cancel", "OK"});
    ExpectRound(new CharacterDialog(m_frame, "Edit Character", character, wxArrayString(), false, false),
                {"Name:", "Login:", "Cancel", "OK"});
    ExpectRound(new CustomColours(m_frame),
                {"Black", "Dark Gray", "Blue", "Light Blue", "Green", "Light Green", "Cyan", "Light Cyan", "Red",
                 "Light Red", "Purple", "Light Purple", "Brown", "Yellow", "Gray", "White", "Save Colour Preset",
                 "Load Colour Preset", "Defaults", "Cancel", "OK"});
    const std::vector<std::string> scripts = {"Scripts", "New", "Delete", "Script Name", "Script (Lua)",
        "Functions scripts can call (double-click puts the example in the script)", "Script on", "Group on", "Save",
        "Select a script group or name a new one", "Cancel", "OK"};
    ExpectRound(new editFilterDlg(m_frame), scripts);
    // In accessible mode the script is a plain field, which Tab leaves.
    auto* plain = new editFilterDlg;
    plain->SetPlainText(true);
    plain->Create(m_frame);
    ExpectRound(plain, scripts);
}
