// The player's scripts in the main window: loaded at the start, run on what arrives and on what is
// typed, edited in the script editor.
#include "dialogs/editfilterdlg.h"
#include "output/ScriptedOutput.h"
#include "output/colourise.h"
#include "scripting/ScriptEngine.h"
#include "scripting/ScriptStore.h"
#include "ui/FilterWindowIds.h"
#include "ui/Ids.h"
#include "ui/Ombrel.h"
#include "ui/filterwindow.h"

#include <wx/msgdlg.h>

void Ombrel::StartScripts()
{
    m_scriptStore = std::make_unique<ScriptStore>(ScriptStore::PathBeside(m_config->Path()));
    m_scripts = std::make_unique<ScriptEngine>(*this);
    m_scriptedOutput = std::make_unique<ScriptedOutput>(*m_output, *m_scripts, m_palette);
    m_scripts->Load(m_scriptStore->Scripts());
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
    auto* editor = new editFilterDlg(parent, ID_FILTER_SCRIPT_EDITOR, _("Filter Edit"), wxDefaultPosition,
                                     wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
    editor->SetScripts(m_scriptStore->Scripts());
    if (editor->ShowModal() == wxID_OK) {
        // The edits run at once, also when they could not be written: the next save writes them.
        if (!m_scriptStore->Save(editor->GetScripts())) {
            wxMessageBox(wxString::Format(_("Your scripts could not be saved to \"%s\": %s. They run until Ombrel "
                                            "closes; press OK in the script editor again to save them."),
                                          m_scriptStore->Path(), m_scriptStore->LastSaveError()),
                         "Message", wxOK | wxCENTRE);
        }
        m_scripts->Load(m_scriptStore->Scripts());
    }
    editor->Destroy();
}

void Ombrel::OnScriptsClick(wxCommandEvent&) { EditScripts(this); }

void Ombrel::Echo(const wxString& text) { WriteNote(text); }

FilterWindow* Ombrel::FindFilterWindow(const wxString& title)
{
    FilterWindow* found = nullptr;
    for (wxWindow* child : GetChildren()) {
        auto* candidate = dynamic_cast<FilterWindow*>(child);   // wxDynamicCast downcasts before it checks
        if (candidate && !candidate->IsBeingDeleted() && candidate->GetTitle() == title) found = candidate;
    }
    return found;
}

void Ombrel::ToFilterWindow(const wxString& window, const wxString& text)
{
    FilterWindow* target = FindFilterWindow(window);
    if (!target) {
        target = OpenFilterWindow(window);
    }
    Colourise(text + "\n", target->GetOutputWindow(), m_palette);
}
