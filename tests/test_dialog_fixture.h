// Shared by the dialog and settings tests: a parent window that holds a settings store in a temporary
// folder, and an expectation that records what a message box said.
#pragma once

#include "app/SettingsStore.h"
#include "tests/support/WxTestSupport.h"

#include <wx/file.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <memory>

// Stands in for the main window: dialogs find its store through their parent chain.
class SettingsFrame : public wxFrame, public SettingsOwner
{
public:
    explicit SettingsFrame(const wxString& settingsPath)
        : wxFrame(nullptr, wxID_ANY, "settings owner"), m_store(std::make_unique<SettingsStore>(settingsPath))
    {
    }
    SettingsStore* GetSettingsStore() override { return m_store.get(); }
    SettingsStore& Store() { return *m_store; }
    // Reopens the store from its file, as the next start of the program would.
    void Reopen() { m_store = std::make_unique<SettingsStore>(m_store->Path()); }

private:
    std::unique_ptr<SettingsStore> m_store;
};

struct SeenMessage
{
    wxString message;
    wxString caption;
    long style = 0;
    bool shown = false;
};

// Answers one wxMessageDialog with OK and records its text, caption and style.
class ExpectMessage : public wxExpectModalBase<wxMessageDialog, ExpectMessage>
{
public:
    explicit ExpectMessage(SeenMessage* seen) : m_seen(seen) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_seen->message = dialog->GetMessage();
        m_seen->caption = dialog->GetCaption();
        m_seen->style = dialog->GetMessageDialogStyle();
        m_seen->shown = true;
        return wxID_OK;
    }

private:
    SeenMessage* m_seen;
};

inline wxString ReadFileBytes(const wxString& path)
{
    wxString text;
    if (!wxFileExists(path)) return text;
    wxFile file(path);
    if (file.IsOpened()) file.ReadAll(&text, wxConvISO8859_1);
    return text;
}

// Presses a button of the dialog the way a click would.
inline void Click(wxWindow* dialog, wxWindowID id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(wxWindow::FindWindowById(id, dialog));
    dialog->ProcessWindowEvent(click);
}
