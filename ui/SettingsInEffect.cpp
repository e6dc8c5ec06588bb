// The main window acting on the player's settings: preferences, fonts and its own place on the screen.
#include "output/OutputView.h"
#include "text/CustomPalette.h"
#include "settings/AccessibleMode.h"
#include "ui/Announcer.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"
#include "ui/WindowSettings.h"
#include "ui/filterwindow.h"

namespace {
const char* const kSubWindowHeightKey = "/Window/SubWindowHeight";
}

void Ombrel::ReplaceSettingsStore(std::unique_ptr<SettingsStore> store)
{
    m_config = std::move(store);
    ApplySettings();
    MoveScriptsBesideSettings();
}

void Ombrel::ApplySettings()
{
    const wxConfigBase& config = m_config->Config();
    m_accessibleMode = AccessibleModeOn(config, ScreenReaderRunning());
    m_preferences = PreferenceValues::Read(config, m_accessibleMode);
    // A player who never saved Custom Colours sees the standard colours, whatever the box says.
    if (!m_preferences.useColours)
        SetPalette(AnsiPalette::Plain());
    else if (m_preferences.useCustomColours && CustomPalette::IsSaved(config))
        SetPalette(AnsiPalette::Custom(CustomPalette::Read(config)));
    else
        SetPalette(AnsiPalette::Standard());
    if (m_announcer) {
        m_announcer->SetEnabled(SpeaksNewText());
        m_announcer->SetOwnVoice(m_preferences.ownVoice);
    }
    if (m_tabs) {
        for (GamePanel* game : Games()) game->SettingsChanged();
    }
}

// Text already shown keeps its colours; what comes next, also the rest of a colour the server left
// on, is shown in the new ones in every pane.
void Ombrel::SetPalette(const AnsiPalette& palette)
{
    if (palette == m_palette) return;
    m_palette = palette;
    for (wxWindow* child : GetChildren()) {
        if (auto* filter = dynamic_cast<FilterWindow*>(child)) filter->PaletteChanged();
    }
}

void Ombrel::RestoreRemembered()
{
    const wxConfigBase& config = m_config->Config();
    GamePanel* game = CurrentGame();
    m_panesFont = ReadFont(config, OutputFontKey, game->Output()->GetFont());
    for (GamePanel* each : Games()) each->SetPanesFont(m_panesFont);
    m_placeKeeper = std::make_unique<WindowPlaceKeeper>(*this);
    m_placeKeeper->Restore(config);
    const long height = config.ReadLong(kSubWindowHeightKey, m_subWindowHeight);
    if (height >= 50 && height <= 10000) m_subWindowHeight = static_cast<int>(height);
}

void Ombrel::OnCloseWindow(wxCloseEvent& event)
{
    if (event.CanVeto() && !MayExit()) {
        event.Veto();
        return;
    }
    event.Skip();
    for (GamePanel* game : Games()) game->SaveHistory();
    // The window is destroyed once the event loop is idle, which a game's flood would put off for as long
    // as it lasts: the games end now.
    for (GamePanel* game : Games()) game->Disconnect();
    // A damaged file is replaced only when the player saves settings on purpose, never as a side effect of
    // closing the window.
    if (!m_config->Problem().empty()) return;
    GamePanel* game = CurrentGame();
    if (game->IsSubWindowShown()) m_subWindowHeight = game->SubWindow()->GetSize().GetHeight();
    wxConfigBase& config = m_config->Config();
    m_placeKeeper->Save(config);
    config.Write(kSubWindowHeightKey, static_cast<long>(m_subWindowHeight));
    SaveSettingsOrReport(*m_config);
}

// Asked once: the desktop's answer comes over its bus, and the program acts on it as it started.
bool Ombrel::ScreenReaderRunning() const
{
    static const bool running = Announcer::ScreenReaderRunning();
    return running;
}

void Ombrel::Announce(const wxString& text, const OutputView* pane)
{
    if (m_announcer) m_announcer->NewText(text, pane);
}

void Ombrel::AnnounceNow(const wxString& text)
{
    if (m_announcer) m_announcer->AnnounceNow(text);
}
