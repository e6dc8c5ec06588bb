/*
 * Saves and restores fonts and window places as plain settings values. A font is one description
 * string under the caller's key; a window place is a set of numbers under "/Window/", which
 * wxWidgets hands over field by field through ConfigGeometry. What is read back is checked against
 * the fonts and the screen present now, since either may have changed since it was saved.
 */
#include "ui/WindowSettings.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/fontenum.h>
#include <wx/toplevel.h>

#include <algorithm>

wxFont ReadFont(const wxConfigBase& config, const wxString& key, const wxFont& fallback)
{
    const wxString description = config.Read(key, wxString());
    if (description.empty()) return fallback;
    wxFont font;
    if (!font.SetNativeFontInfo(description) || !font.IsOk()) return fallback;
    // A face that is gone comes back as some other face (Pango's "Sans"); the fallback is ours to choose.
    const wxString face = font.GetFaceName();
    // The description must begin with the face that was really chosen, whatever the case: "Courier
    // New 11" passes with the face "Courier New", but not when "Sans" was put in its place.
    if (face.empty() || !description.Lower().StartsWith(face.Lower()) || !wxFontEnumerator::IsValidFacename(face)) {
        return fallback;
    }
    return font;
}

void WriteFont(wxConfigBase& config, const wxString& key, const wxFont& font)
{
    config.Write(key, font.GetNativeFontInfoDesc());
}

namespace {

class ConfigGeometry : public wxTopLevelWindow::GeometrySerializer
{
public:
    explicit ConfigGeometry(const wxConfigBase& config) : m_config(const_cast<wxConfigBase&>(config)) {}

    bool SaveField(const wxString& name, int value) const override
    {
        return m_config.Write("/Window/" + name, static_cast<long>(value));
    }
    bool RestoreField(const wxString& name, int* value) override
    {
        long read = 0;
        // A missing or absurd number fails the field and leaves *value untouched.
        if (!m_config.Read("/Window/" + name, &read) || read < -100000 || read > 100000) return false;
        *value = static_cast<int>(read);
        return true;
    }

private:
    wxConfigBase& m_config;   // written only by SaveField
};

} // namespace

void SaveWindowPlace(wxConfigBase& config, const wxTopLevelWindow& window)
{
    window.SaveGeometry(ConfigGeometry(config));
}

bool RestoreWindowPlace(const wxConfigBase& config, wxTopLevelWindow& window)
{
    if (!config.HasGroup("/Window")) return false;
    ConfigGeometry geometry(config);
    if (!window.RestoreToGeometry(geometry)) return false;
    // A window saved on a screen that is gone comes back on the main one, and never larger than it.
    const wxRect screen = wxDisplay(static_cast<unsigned>(0)).GetClientArea();
    wxRect rect = window.GetRect();
    if (wxDisplay::GetFromPoint(rect.GetTopLeft()) == wxNOT_FOUND || !screen.Intersects(rect)) {
        rect.SetPosition(screen.GetPosition());
    }
    // Only the size is cut here: a window 1920 wide on a screen 1280 wide becomes 1280 and keeps
    // its left edge.
    rect.SetWidth(std::min(rect.GetWidth(), screen.GetWidth()));
    rect.SetHeight(std::min(rect.GetHeight(), screen.GetHeight()));
    if (rect != window.GetRect()) window.SetSize(rect);
    return true;
}
