/*
 * Keeps sixteen named colours and moves them between memory, the settings and preset files. One
 * table ties these together: an entry's place is its index in a palette, its label without spaces
 * ends its settings key, and the label itself starts its preset line. Hex and ParseHex convert the
 * values for both kinds of storage. Read accepts whatever entries it can parse, while LoadPreset
 * takes a complete file or changes nothing.
 */
#include "text/CustomPalette.h"

#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

// The labels stay untranslated here (wxTRANSLATE only marks them), so keys and presets are the
// same in every language. Changing a label orphans colours already saved under it; changing the
// order breaks kDark and kLight.
const CustomPalette::Entry CustomPalette::Entries[Size] = {
    {wxTRANSLATE("Black"), {0, 0, 0}},          {wxTRANSLATE("Dark Gray"), {85, 85, 85}},
    {wxTRANSLATE("Blue"), {0, 0, 187}},         {wxTRANSLATE("Light Blue"), {100, 150, 250}},
    {wxTRANSLATE("Green"), {0, 187, 0}},        {wxTRANSLATE("Light Green"), {150, 220, 140}},
    {wxTRANSLATE("Cyan"), {0, 187, 187}},       {wxTRANSLATE("Light Cyan"), {0, 255, 255}},
    {wxTRANSLATE("Red"), {187, 0, 0}},          {wxTRANSLATE("Light Red"), {255, 100, 100}},
    {wxTRANSLATE("Purple"), {159, 0, 159}},     {wxTRANSLATE("Light Purple"), {255, 21, 255}},
    {wxTRANSLATE("Brown"), {128, 64, 0}},       {wxTRANSLATE("Yellow"), {221, 221, 0}},
    {wxTRANSLATE("Gray"), {187, 187, 187}},     {wxTRANSLATE("White"), {232, 232, 232}},
};

namespace {

// Entry of each ANSI colour (black, red, green, yellow, blue, magenta, cyan, white) in the table.
constexpr int kDark[8] = {0, 8, 4, 12, 2, 10, 6, 14};
// Each light entry follows its dark one in the table: yellow (3) gives 12, Brown, when dark and
// 13, Yellow, when light.
constexpr int kLight[8] = {1, 9, 5, 13, 3, 11, 7, 15};

constexpr size_t kMaxPresetSize = 64 * 1024;

int EntryNamed(const wxString& name)
{
    for (int i = 0; i < CustomPalette::Size; ++i) {
        if (name.IsSameAs(CustomPalette::Entries[i].label, false)) return i;
    }
    return -1;
}

} // namespace

CustomPalette::CustomPalette()
{
    for (int i = 0; i < Size; ++i) m_colours[static_cast<size_t>(i)] = Entries[i].colour;
}

// The mask keeps the index inside the eight-entry tables: 9 is read as 1, red.
Rgb CustomPalette::Dark(int ansiIndex) const { return (*this)[kDark[ansiIndex & 7]]; }
Rgb CustomPalette::Light(int ansiIndex) const { return (*this)[kLight[ansiIndex & 7]]; }

wxString CustomPalette::Key(int index)
{
    wxString name(Entries[index].label);
    name.Replace(" ", "");
    return "/Colours/" + name;
}

bool CustomPalette::IsSaved(const wxConfigBase& config)
{
    for (int i = 0; i < Size; ++i) {
        if (config.HasEntry(Key(i))) return true;
    }
    return false;
}

CustomPalette CustomPalette::Read(const wxConfigBase& config)
{
    CustomPalette palette;
    // A missing key reads as an empty string, which ParseHex refuses without touching the table's
    // colour already there.
    for (int i = 0; i < Size; ++i) ParseHex(config.Read(Key(i), wxString()), &palette[i]);
    return palette;
}

void CustomPalette::Write(wxConfigBase& config) const
{
    for (int i = 0; i < Size; ++i) config.Write(Key(i), Hex((*this)[i]));
}

wxString CustomPalette::Hex(const Rgb& colour) { return wxString::Format("#%02X%02X%02X", colour.r, colour.g, colour.b); }

bool CustomPalette::ParseHex(const wxString& text, Rgb* colour)
{
    if (text.length() != 7 || text[0] != '#') return false;
    unsigned long value = 0;
    // ToULong alone would also take a sign or an "0x" prefix, as in "#+12345".
    for (size_t i = 1; i < 7; ++i) {
        if (!wxIsxdigit(text[i])) return false;
    }
    // "#6496FA" splits into 0x64, 0x96 and 0xFA, that is 100, 150, 250; the casts drop the higher
    // bits.
    if (!text.Mid(1).ToULong(&value, 16)) return false;
    *colour = {static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 8),
               static_cast<unsigned char>(value)};
    return true;
}

bool CustomPalette::SavePreset(const wxString& path, wxString* error) const
{
    wxString text;
    for (int i = 0; i < Size; ++i) text << Entries[i].label << ' ' << Hex((*this)[i]) << '\n';
    wxLogNull quiet;   // the reason is told in our own message
    wxFFile file(path, "w");
    // Close counts too, since buffered text may fail to reach the disk only then.
    if (file.IsOpened() && file.Write(text, wxConvUTF8) && file.Close()) return true;
    *error = wxString::Format(_("The colour preset could not be saved to \"%s\" (%s)."), path, wxSysErrorMsgStr());
    return false;
}

bool CustomPalette::LoadPreset(const wxString& path, CustomPalette* palette, wxString* error)
{
    auto fail = [&](const wxString& why) {
        *error = wxString::Format(_("The colour preset \"%s\" %s; the colours were left as they are."), path, why);
        return false;
    };
    wxString text;
    {
        wxLogNull quiet;
        wxFFile file(path, "rb");
        if (!file.IsOpened()) return fail(wxString::Format(_("could not be opened (%s)"), wxSysErrorMsgStr()));
        // Checked before ReadAll, so an oversized file is never loaded into memory.
        if (file.Length() > static_cast<wxFileOffset>(kMaxPresetSize)) return fail(_("is too large to be a preset"));
        if (!file.ReadAll(&text, wxConvUTF8)) return fail(_("is not a text file in UTF-8"));
    }
    CustomPalette loaded;
    bool seen[Size] = {};
    // Empty tokens are kept so that blank lines count in the line numbers reported.
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    for (size_t number = 1; lines.HasMoreTokens(); ++number) {
        wxString line = lines.GetNextToken();
        line.Trim(true).Trim(false);
        if (line.empty()) continue;
        // Split at the last space, because names hold spaces themselves: "Light Blue #6496FA".
        const wxString name = line.BeforeLast(' ').Trim(true);
        const int index = EntryNamed(name);
        Rgb colour;
        if (index < 0 || !ParseHex(line.AfterLast(' '), &colour)) {
            return fail(wxString::Format(_("has a line that is not \"<colour name> #RRGGBB\" (line %zu)"), number));
        }
        if (seen[index]) return fail(wxString::Format(_("names \"%s\" twice (line %zu)"), Entries[index].label, number));
        seen[index] = true;
        loaded[index] = colour;
    }
    for (int i = 0; i < Size; ++i) {
        if (!seen[i]) return fail(wxString::Format(_("has no line for \"%s\""), Entries[i].label));
    }
    *palette = loaded;
    return true;
}
