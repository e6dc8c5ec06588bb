#pragma once

#include <wx/app.h>

// The application object: prepares the toolkit and opens the main window.
class OmbrelApp : public wxApp
{
    wxDECLARE_CLASS(OmbrelApp);
    wxDECLARE_EVENT_TABLE();

public:
    OmbrelApp();
    void Init();

    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;
};

// Settles how the toolkit starts, before it does. The client draws with the toolkit alone and never
// with OpenGL; left on, GTK loads the system's GL driver at start-up just to choose its visuals, and
// with Mesa that maps some 50 MB (its compiler among it) that the client never uses. A player's own
// GDK_GL setting is kept.
void PrepareToolkit();
