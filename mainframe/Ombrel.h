#pragma once

#include "app/SettingsStore.h"

#include <wx/frame.h>

class OutputView;

// The main window.
class Ombrel : public wxFrame, public SettingsOwner
{
    wxDECLARE_CLASS(Ombrel);

public:
    Ombrel();
    Ombrel(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
           long style);
    ~Ombrel() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void Init();
    void CreateControls();

    SettingsStore* GetSettingsStore() override { return m_config.get(); }

private:
    OutputView* m_output = nullptr;
    std::unique_ptr<SettingsStore> m_config;
};
