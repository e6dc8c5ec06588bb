// The dialogs that hold no data: Connections, Custom Colours, the filter script editor and About.
#include "dialogs/aboutombrel.h"
#include "dialogs/connections.h"
#include "dialogs/customcolours.h"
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
    void TearDown() override
    {
        EXPECT_EQ(ReadFileBytes(m_frame->Store().Path()), m_file);
        EXPECT_EQ(m_frame->Store().Config().GetNumberOfEntries(true), 1u);
        m_frame->Destroy();
    }

    TempDir m_dir;
    SettingsFrame* m_frame = nullptr;
    wxString m_file;
};

const wxWindowID kListButtons[] = {10021, 10022, 10023, 10024, 10026, 10027, 10028, 10029};

} // namespace

TEST_F(ViewDialogTest, ConnectionsButtonsChangeNothingAndTypedTextIsDropped)
{
    for (int round = 0; round < 2; ++round) {
        auto* dialog = new Connections(m_frame);
        EXPECT_FALSE(dialog->HasFlag(wxRESIZE_BORDER));
        auto* muds = FindById<wxListBox>(dialog, 10020);
        auto* characters = FindById<wxListBox>(dialog, 10025);
        ASSERT_NE(muds, nullptr);
        ASSERT_NE(characters, nullptr);
        EXPECT_EQ(muds->GetCount(), 0u);
        EXPECT_EQ(characters->GetCount(), 0u);
        EXPECT_FALSE(muds->HasMultipleSelection());
        auto* name = FindById<wxTextCtrl>(dialog, 10019);
        EXPECT_TRUE(name->IsEmpty());   // nothing survives the last opening

        bool stayedOpen = true;
        int result = ShowModalForReal(dialog, [&] {
            name->SetValue("My game");
            for (wxWindowID id : kListButtons) {
                Click(dialog, id);
                stayedOpen = stayedOpen && dialog->IsModal();
            }
            Click(dialog, round == 0 ? wxID_OK : wxID_CANCEL);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, round == 0 ? wxID_OK : wxID_CANCEL);
        EXPECT_EQ(muds->GetCount() + characters->GetCount(), 0u);
        dialog->Destroy();
    }
}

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

TEST_F(ViewDialogTest, CustomColoursStartsFromItsTableEveryTimeAndKeepsNothing)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto* dialog = new CustomColours(m_frame);
        for (const auto& entry : CustomColours::Palette) {
            auto* picker = FindById<wxColourPickerCtrl>(dialog, entry.pickerId);
            ASSERT_NE(picker, nullptr) << entry.label;
            EXPECT_EQ(picker->GetColour(), wxColour(entry.red, entry.green, entry.blue)) << entry.label;
            // Its label is the static text just before it.
            wxWindowList& siblings = dialog->GetChildren();
            auto* label = siblings.Find(picker)->GetPrevious()->GetData();
            EXPECT_EQ(label->GetLabel(), entry.label);
        }
        bool stayedOpen = true;
        int result = ShowModalForReal(dialog, [&] {
            for (const auto& entry : CustomColours::Palette) {
                FindById<wxColourPickerCtrl>(dialog, entry.pickerId)->SetColour(*wxWHITE);
            }
            for (wxWindowID preset : {10068, 10072, 10070}) {
                Click(dialog, preset);
                stayedOpen = stayedOpen && dialog->IsModal();
            }
            Click(dialog, wxID_OK);
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(result, wxID_OK);
        for (const auto& entry : CustomColours::Palette) {   // the presets did not touch the pickers
            EXPECT_EQ(FindById<wxColourPickerCtrl>(dialog, entry.pickerId)->GetColour(), *wxWHITE);
        }
        dialog->Destroy();
    }
}

TEST_F(ViewDialogTest, CustomColoursTableSpellsTheDesignColours)
{
    const struct {
        wxWindowID id;
        const char* label;
        const char* hex;
    } expected[] = {
        {10047, "Black", "#000000"},      {10048, "Dark Gray", "#555555"},  {10049, "Blue", "#0000BB"},
        {10050, "Light Blue", "#6496FA"}, {10051, "Green", "#00BB00"},      {10052, "Light Green", "#96DC8C"},
        {10053, "Cyan", "#00BBBB"},       {10054, "Light Cyan", "#00FFFF"}, {10055, "Red", "#BB0000"},
        {10056, "Light Red", "#FF6464"},  {10057, "Purple", "#9F009F"},     {10058, "Light Purple", "#FF15FF"},
        {10059, "Brown", "#804000"},      {10060, "Yellow", "#DDDD00"},     {10061, "Gray", "#BBBBBB"},
        {10062, "White", "#E8E8E8"},
    };
    for (size_t i = 0; i < 16; ++i) {
        const auto& entry = CustomColours::Palette[i];
        EXPECT_EQ(entry.pickerId, expected[i].id);
        EXPECT_STREQ(entry.label, expected[i].label);
        EXPECT_EQ(wxColour(entry.red, entry.green, entry.blue).GetAsString(wxC2S_HTML_SYNTAX), expected[i].hex);
    }
}

TEST_F(ViewDialogTest, AboutShowsTheBuildStampAndClosesEveryWay)
{
    wxRegEx stamp("^Ombrel Alpha - Built (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 1-3][0-9] [0-9]{4} "
                  "([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]$",
                  wxRE_EXTENDED);
    ASSERT_TRUE(stamp.IsValid());
    for (int way = 0; way < 2; ++way) {
        auto* dialog = new AboutOmbrel(m_frame);
        wxStaticText* version = nullptr;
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
    dialog->Layout();
    auto* credits = FindById<wxStaticText>(dialog, 10085);
    const int clientWidth = dialog->GetClientSize().x;
    const wxRect area = credits->GetRect();
    EXPECT_LE(std::abs(area.x + area.width / 2 - clientWidth / 2), 2);
    EXPECT_LT(area.y, 80);   // below the version line, not pushed down
    dialog->SetSize(fitted - wxSize(50, 50));
    EXPECT_EQ(dialog->GetSize(), fitted);   // cannot shrink below the layout
    dialog->Destroy();
}
