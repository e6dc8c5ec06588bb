// The dialogs that hold no data of their own: About, and the layout of Connections (its lists are
// tested in test_connections_dialog).
#include "dialogs/aboutombrel.h"
#include "dialogs/connections.h"
#include "tests/test_dialog_fixture.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/listbox.h>
#include <wx/regex.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using testsupport::FindById;
using testsupport::ShowModalForReal;
using testsupport::TempDir;

namespace {

// A parent with a saved settings file, so that tests can show the dialogs leave it alone.
class ViewDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new SettingsFrame(m_dir.File("ombrel.cfg"));
        m_frame->Store().Config().Write("/General/Server", "mud.example.org");
        ASSERT_TRUE(m_frame->Store().Save());
        m_file = ReadFileBytes(m_frame->Store().Path());
    }
    // Runs after each test of this fixture. The bytes show that nothing was saved; the count also
    // catches a key added in memory but not yet written. Counting is recursive because the one
    // entry sits in the General group, not at the root.
    void TearDown() override
    {
        EXPECT_EQ(ReadFileBytes(m_frame->Store().Path()), m_file);
        EXPECT_EQ(m_frame->Store().Config().GetNumberOfEntries(true), 1u);
        m_frame->Destroy();
    }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
    // The settings file's bytes as SetUp left them, compared again in TearDown.
    wxString m_file;
};

// Two groups of four, each in the order New, Modify, Connect, Delete; the label test relies on
// that order. 10025 is not among them. Index 5 is 10027, and 5 % 4 = 1 makes it "Modify".
const wxWindowID kListButtons[] = {10021, 10022, 10023, 10024, 10026, 10027, 10028, 10029};

} // namespace

TEST_F(ViewDialogTest, ConnectionsButtonLabels)
{
    auto* dialog = new Connections(m_frame);
    const char* labels[] = {"New", "Modify", "Connect", "Delete"};
    for (int i = 0; i < 8; ++i) {
        auto* button = FindById<wxButton>(dialog, kListButtons[i]);
        ASSERT_NE(button, nullptr) << kListButtons[i];
        EXPECT_EQ(button->GetLabel(), labels[i % 4]);
    }
    dialog->Destroy();
}

TEST_F(ViewDialogTest, AboutShowsTheBuildStampAndClosesEveryWay)
{
    // The layout of __DATE__ and __TIME__. A one-digit day is padded with a space, as in "Jan  5",
    // hence the space in [ 1-3].
    wxRegEx stamp("^Ombrel Alpha - Built (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4} "
                  "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$",
                  wxRE_EXTENDED);
    ASSERT_TRUE(stamp.IsValid());
    // A dialog is built for each way of closing: 0 clicks OK, 1 uses the close box.
    for (int way = 0; way < 2; ++way) {
        auto* dialog = new AboutOmbrel(m_frame);
        wxStaticText* version = nullptr;
        // The last direct child with wxID_STATIC is kept. If it is no wxStaticText the cast gives
        // null, and the ASSERT below stops the test.
        for (wxWindow* child : dialog->GetChildren()) {
            if (child->GetId() == wxID_STATIC) version = wxDynamicCast(child, wxStaticText);
        }
        ASSERT_NE(version, nullptr);
        EXPECT_TRUE(stamp.Matches(version->GetLabel())) << version->GetLabel().utf8_str().data();
        auto* credits = FindById<wxStaticText>(dialog, 10085);
        ASSERT_NE(credits, nullptr);
        EXPECT_TRUE(credits->GetLabel().EndsWith("\n"));
        EXPECT_NE(credits->GetLabel().Find("\n\n"), wxNOT_FOUND);
        EXPECT_EQ(FindById<wxButton>(dialog, wxID_OK)->GetLabel(), "&OK");
        int result = ShowModalForReal(dialog, [&] {
            if (way == 0) {
                Click(dialog, wxID_OK);
            } else {
                dialog->Close();
            }
        });
        // With no Cancel button, the close box ends the box as OK does.
        EXPECT_EQ(result, wxID_OK);
        dialog->Destroy();
    }
}

TEST_F(ViewDialogTest, AboutEnlargedKeepsItsColumnAtTheTopCentred)
{
    auto* dialog = new AboutOmbrel(m_frame);
    const wxSize fitted = dialog->GetSize();
    dialog->SetSize(fitted + wxSize(300, 200));
    // Places the children at once, so the positions read below do not depend on a size event
    // having been handled.
    dialog->Layout();
    auto* credits = FindById<wxStaticText>(dialog, 10085);
    const int clientWidth = dialog->GetClientSize().x;
    const wxRect area = credits->GetRect();
    // Halving whole pixels can put the centres slightly apart: in a client area 700 wide, a text
    // 301 wide starts at 199, giving 199 + 150 = 349 against 350.
    EXPECT_LE(std::abs(area.x + area.width / 2 - clientWidth / 2), 2);
    EXPECT_LT(area.y, 80);   // below the version line, not pushed down
    dialog->SetSize(fitted - wxSize(50, 50));
    EXPECT_EQ(dialog->GetSize(), fitted);   // cannot shrink below the layout
    dialog->Destroy();
}
