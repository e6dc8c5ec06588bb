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
        for (GamePanel* game : Games()) game->Game().LoadScripts(m_scriptStore->Scripts());
    }
    editor->Destroy();
}

void Ombrel::OnScriptsClick(wxCommandEvent&) { EditScripts(this); }
