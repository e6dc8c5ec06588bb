/*
 * Builds the Start Log dialog, offers the choices last saved and hands the new ones to the caller
 * through the getters. The controls hold the state: GetPath, GetFormat and GetTimeStamps read them
 * directly, so they need a dialog whose CreateControls has run. Picking a file may switch the
 * format to suit its extension, and OK stores the choices before closing. The dialog opens no log
 * itself.
 */
#include "dialogs/startlogdialog.h"

#include "dialogs/SettingsOwner.h"
#include "session/WorldList.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(StartLogDialog, wxDialog);

wxBEGIN_EVENT_TABLE(StartLogDialog, wxDialog)
    EVT_BUTTON(wxID_OK, StartLogDialog::OnOkClick)
    EVT_FILEPICKER_CHANGED(StartLogDialog::ID_FILE, StartLogDialog::OnFileChanged)
wxEND_EVENT_TABLE()

StartLogDialog::StartLogDialog() = default;

StartLogDialog::StartLogDialog(wxWindow* parent)
{
    CreateFitted(parent, ID_DIALOG, _("Start Log"), wxDefaultPosition, wxDefaultSize,
                 wxDEFAULT_DIALOG_STYLE | wxTAB_TRAVERSAL);
}

void StartLogDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Log file (added to when it exists):")), 0, wxALL, 5);
    m_file = new wxFilePickerCtrl(this, ID_FILE, wxEmptyString, _("Log the session to"),
                                  _("Plain text (*.txt;*.log)|*.txt;*.log|HTML (*.html;*.htm)|*.html;*.htm|"
                                    "All files|*"),
                                  wxDefaultPosition, wxSize(350, -1), wxFLP_SAVE | wxFLP_USE_TEXTCTRL);
    top->Add(m_file, 0, wxGROW | wxALL, 5);
    // The order matters: index 0 is plain text and 1 is HTML in GetFormat, in OnFileChanged and
    // where the saved choice is restored.
    const wxString formats[] = {_("Plain text"), _("HTML with colours")};
    m_format = new wxRadioBox(this, ID_FORMAT, _("Form"), wxDefaultPosition, wxDefaultSize, 2, formats, 1,
                              wxRA_SPECIFY_ROWS);
    top->Add(m_format, 0, wxGROW | wxALL, 5);
    m_timeStamps = new wxCheckBox(this, ID_TIME_STAMPS, _("Time stamp on each line"));
    top->Add(m_timeStamps, 0, wxALL, 5);

    top->Add(OkCancelButtons(), 0, wxGROW | wxALL, 5);

    // The last log's choices are offered again.
    if (SettingsStore* store = FindSettingsStore(GetParent())) {
        const wxConfigBase& config = store->Config();
        // The path is stored encoded, so reading must decode it just as OnOkClick encodes it. The
        // format is set after the path, so the saved format stands whatever the file's extension
        // is.
        m_file->SetPath(DecodeSettingsText(config.Read("/Log/File", wxString())));
        m_format->SetSelection(config.ReadBool("/Log/Html", false) ? 1 : 0);
        m_timeStamps->SetValue(config.ReadBool("/Log/TimeStamps", false));
    }
}

wxString StartLogDialog::GetPath() const { return m_file->GetPath(); }

SessionLog::Format StartLogDialog::GetFormat() const
{
    return m_format->GetSelection() == 1 ? SessionLog::Format::Html : SessionLog::Format::PlainText;
}

bool StartLogDialog::GetTimeStamps() const { return m_timeStamps->GetValue(); }

// A file chosen with an HTML name is meant to be HTML.
void StartLogDialog::OnFileChanged(wxFileDirPickerEvent& event)
{
    // Lower makes "Session.HTML" count as "html". An extension not listed here, or none, leaves
    // the format as it was, and the player can still change it after picking the file.
    const wxString extension = wxFileName(event.GetPath()).GetExt().Lower();
    if (extension == "html" || extension == "htm") m_format->SetSelection(1);
    if (extension == "txt" || extension == "log") m_format->SetSelection(0);
}

void StartLogDialog::OnOkClick(wxCommandEvent&)
{
    // Returning without EndModal keeps the dialog open with the other choices intact.
    if (GetPath().empty()) {
        wxMessageBox(_("Please choose a file for the log."), "Message", wxOK | wxCENTRE);
        return;
    }
    // Without a settings store the choices are not remembered, but the dialog still closes with
    // wxID_OK and the getters still give them to the caller.
    if (SettingsStore* store = FindSettingsStore(GetParent())) {
        store->Config().Write("/Log/File", EncodeSettingsText(GetPath()));
        store->Config().Write("/Log/Html", GetFormat() == SessionLog::Format::Html);
        store->Config().Write("/Log/TimeStamps", GetTimeStamps());
        SaveSettingsOrReport(*store);
    }
    EndModal(wxID_OK);
}
