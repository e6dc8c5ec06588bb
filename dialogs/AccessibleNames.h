#pragma once

#include <wx/string.h>

class wxDialog;
class wxToolBar;
class wxWindow;

// What a screen reader says a control is for. GTK names a field by its own text (a button's, a check box's)
// or by the label it is labelled by; a label that merely stands before a field is neither, and Orca would
// say "text" and no more.

// Ties each control under window that has no text of its own to the label just before it (in the order
// the controls were made, the order of the layout): the control is named by the label and labelled by it.
void NameControlsByTheirLabels(wxWindow* window);

// A dialog is said to be one (wx makes it a plain window, which a screen reader calls a frame), and its
// text is read when it opens.
void SpeakAsDialog(wxDialog& dialog);

// A message box to be read out whole when it comes, as the toolkit's own are: its question and then the
// control with the keyboard; a check box in it says its own words, not the question's.
void SpeakAsAlert(wxDialog& dialog);

// Names a control that has no label before it (a list in a titled box, a field under a tool bar).
void SetAccessibleName(wxWindow* control, const wxString& name);

// Names each tool of a realised tool bar by its label, or, for a tool that shows only a picture, by the help
// its tip gives.
void NameToolsByTheirHelp(wxToolBar* toolBar);
