// The player's scripts in the main window: read at the start, edited in the script editor, and run by
// every tab in an interpreter of its own.
#include "dialogs/editfilterdlg.h"
#include "scripting/ScriptStore.h"
#include "ui/FilterWindowIds.h"
#include "ui/GamePanel.h"
#include "ui/Ombrel.h"

#include <wx/msgdlg.h>

void Ombrel::StartScripts()
{
    m_scriptStore = std::make_unique<ScriptStore>(ScriptStore::PathBeside(m_config->Path()));
    // Told once, after the window is up, like a damaged settings file.
    if (!m_scriptStore->Problem().empty()) {
        CallAfter([this] { wxMessageBox(m_scriptStore->Problem(), "Message", wxOK | wxCENTRE); });
    }
}

// Scripts are read from beside the settings at each start: left behind, they would be gone after a restart.
// A copy that cannot be written still runs from memory and is written by the next save from the editor.
void Ombrel::MoveScriptsBesideSettings()
{
    const wxString path = ScriptStore::PathBeside(m_config->Path());
    if (path == m_scriptStore->Path()) return;
    auto moved = std::make_unique<ScriptStore>(path);
    const bool saved = moved->Save(m_scriptStore->Scripts());
    m_scriptStore = std::move(moved);
    if (saved) {
        wxMessageBox(wxString::Format(_("Your settings are now kept in \"%s\" and your scripts in \"%s\"."),
                                      m_config->Path(), m_scriptStore->Path()),
                     "Message", wxOK | wxCENTRE);
    } else {
        wxMessageBox(wxString::Format(_("Your settings are now kept in \"%s\", but your scripts could not be saved "
                                        "to \"%s\": %s. They run until Ombrel closes; press OK in the script "
                                        "editor to save them there."),
                                      m_config->Path(), m_scriptStore->Path(), m_scriptStore->LastSaveError()),
                     "Message", wxOK | wxCENTRE);
    }
}

void Ombrel::EditScripts(wxWindow* parent)
{
    auto* editor = new editFilterDlg;
    editor->SetPlainText(m_accessibleMode);
    editor->Create(parent, ID_FILTER_SCRIPT_EDITOR, _("Scripts"), wxDefaultPosition, wxSize(400, 300),
                   wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    editor->SetScripts(m_scriptStore->Scripts());
    editor->ShowErrors(m_scriptErrors);
    editor->SetSaver([this](const ScriptSet& scripts) {
        SaveScripts(scripts);
        return m_scriptStore->Scripts();
    });
    m_scriptEditor = editor;
    if (editor->ShowModal() == wxID_OK) SaveScripts(editor->GetScripts());
    m_scriptEditor = nullptr;
    editor->Destroy();
}

// The edits run at once, also when they could not be written: the next save writes them. The errors of
// the scripts as they were are forgotten; loading tells those of the new ones.
void Ombrel::SaveScripts(const ScriptSet& scripts)
{
    if (!m_scriptStore->Save(scripts)) {
        wxMessageBox(wxString::Format(_("Your scripts could not be saved to \"%s\": %s. They run until Ombrel "
                                        "closes; press OK in the script editor again to save them."),
                                      m_scriptStore->Path(), m_scriptStore->LastSaveError()),
                     "Message", wxOK | wxCENTRE);
    }
    m_scriptErrors.clear();
    for (GamePanel* game : Games()) LoadScripts(*game);
    if (m_scriptEditor) m_scriptEditor->ShowErrors(m_scriptErrors);
}

void Ombrel::ScriptFailed(const ScriptErrorPlace& place)
{
    auto known = m_scriptErrors.find(place.script);
    if (known != m_scriptErrors.end() && known->second == place) return;   // a trigger failing on every line
    m_scriptErrors[place.script] = place;
    if (m_scriptEditor) m_scriptEditor->ShowErrors(m_scriptErrors);
}

// A script that breaks a limit or fails at load would do so at every start (one that hangs, every start
// for its whole time limit): it is switched off and kept so, until the player mends it.
void Ombrel::LoadScripts(GamePanel& game)
{
    game.Game().LoadScripts(m_scriptStore->Scripts());
    const std::vector<ScriptFailure>& failures = game.Game().Scripts().LoadFailures();
    if (failures.empty()) return;
    ScriptSet scripts = m_scriptStore->Scripts();
    for (const ScriptFailure& failure : failures) {
        scripts.scripts[failure.index].enabled = false;
        game.WriteNote(wxString::Format(_("The script \"%s\" failed when it was loaded and is switched off; switch it "
                                     "on again in Options, Scripts once it is mended."),
                                   failure.script));
    }
    m_scriptStore->Save(scripts);   // unsaved, it is off until Ombrel closes
}

void Ombrel::OnScriptsClick(wxCommandEvent&) { EditScripts(this); }
