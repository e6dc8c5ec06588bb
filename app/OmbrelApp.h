#pragma once

#include <wx/app.h>
#include <wx/string.h>

// The application object: prepares the toolkit and opens the main window.
class OmbrelApp : public wxApp
{
    wxDECLARE_CLASS(OmbrelApp);
    wxDECLARE_EVENT_TABLE();

public:
    OmbrelApp();
    void Init();

    bool OnInit() override;
    int OnExit() override;
};

class Ombrel;

// The main window as the program opens it, not shown yet.
Ombrel* CreateMainWindow();

// The running executable's folder, with a trailing separator. The settings file lives there.
wxString GetExePathWithoutName();

// "ombrel.cfg" in the executable's folder, or in the folder tests chose with SetSettingsFolder (which
// returns the folder chosen before; empty stands for the executable's folder).
wxString SettingsFilePath();
wxString SetSettingsFolder(const wxString& folderWithSeparator);
