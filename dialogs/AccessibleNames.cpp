#include "dialogs/AccessibleNames.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/pickerbase.h>
#include <wx/statbox.h>
#include <wx/toolbar.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <gtk/gtk.h>

namespace {

// The GTK widget that takes the keyboard: a multi-line field's text view, not the scrolled window around it.
GtkWidget* FocusWidget(wxWindow* control)
{
    GtkWidget* widget = control->GetConnectWidget();
    return widget ? widget : control->m_widget;
}

bool HasName(GtkWidget* widget)
{
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    const char* name = accessible ? atk_object_get_name(accessible) : nullptr;
    return name && *name;
}

// A control made of others (a colour picker, a list of columns) is reached through the part that takes
// the keyboard. Boxes and panels hold controls of their own, which their own labels name.
wxWindow* TakesKeyboard(wxWindow* window)
{
    if (auto* picker = dynamic_cast<wxPickerBase*>(window)) return picker->GetPickerCtrl();
    if (window->AcceptsFocus()) return window;
    if (dynamic_cast<wxStaticBox*>(window) || dynamic_cast<wxPanel*>(window) || window->IsTopLevel()) return nullptr;
    for (wxWindow* child : window->GetChildren()) {
        if (wxWindow* part = TakesKeyboard(child)) return part;
    }
    return nullptr;
}

// A label that is the label of nothing is read with the alert it stands in.
void FreeLabel(GtkWidget* label)
{
    gtk_label_set_mnemonic_widget(GTK_LABEL(label), nullptr);
    if (AtkObject* accessible = gtk_widget_get_accessible(label)) {
        AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
        if (AtkRelation* labelFor = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABEL_FOR))
            atk_relation_set_remove(relations, labelFor);
        g_object_unref(relations);
    }
}

// wx ties each label to the control made after it: a message box's question would be the label of its
// check box, said for the box instead of its own words ("Do not ask again") and not read with the alert.
void FreeLabels(wxWindow* window)
{
    for (wxWindow* child : window->GetChildren()) {
        if (dynamic_cast<wxStaticText*>(child) && GTK_IS_LABEL(child->m_widget)) {
            FreeLabel(child->m_widget);
            // The tie is made again as the box comes to show: it is undone again.
            g_signal_connect(child->m_widget, "notify::mnemonic-widget",
                             G_CALLBACK(+[](GtkLabel* label, GParamSpec*, gpointer) {
                                 if (gtk_label_get_mnemonic_widget(label)) FreeLabel(GTK_WIDGET(label));
                             }),
                             nullptr);
        }
        FreeLabels(child);
    }
}

// A control with text of its own (a button, a check box) keeps its name, and no label speaks for it.
void Tie(wxStaticText* label, wxWindow* control)
{
    GtkWidget* target = FocusWidget(control);
    if (HasName(target)) return;
    if (GTK_IS_LABEL(label->m_widget)) gtk_label_set_mnemonic_widget(GTK_LABEL(label->m_widget), target);
    SetAccessibleName(control, label->GetLabelText());
}

} // namespace

void SpeakAsDialog(wxDialog& dialog)
{
    if (AtkObject* window = gtk_widget_get_accessible(dialog.m_widget)) atk_object_set_role(window, ATK_ROLE_DIALOG);
}

void SpeakAsAlert(wxDialog& dialog)
{
    // The message boxes make their controls as they are shown.
    dialog.Bind(wxEVT_SHOW, [&dialog](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown()) return;
        if (AtkObject* window = gtk_widget_get_accessible(dialog.m_widget)) atk_object_set_role(window, ATK_ROLE_ALERT);
        FreeLabels(&dialog);
    });
}

void NameControlsByTheirLabels(wxWindow* window)
{
    wxStaticText* label = nullptr;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxStaticText*>(child)) {
            label = text;
            continue;
        }
        if (label) {
            if (wxWindow* control = TakesKeyboard(child)) Tie(label, control);
        }
        label = nullptr;
        NameControlsByTheirLabels(child);
    }
}

// The control's outer widget (a list's scrolled window) and the part that takes the keyboard both, for a
// screen reader names the one and moves to the other.
void SetAccessibleName(wxWindow* control, const wxString& name)
{
    const wxScopedCharBuffer utf8 = name.utf8_str();
    for (GtkWidget* widget : {control->m_widget, FocusWidget(control)}) {
        if (AtkObject* accessible = widget ? gtk_widget_get_accessible(widget) : nullptr)
            atk_object_set_name(accessible, utf8.data());
    }
    // A list of columns takes the keyboard in the window of its rows.
    for (wxWindow* part : control->GetChildren()) {
        if (part->AcceptsFocus()) SetAccessibleName(part, name);
    }
}

void NameToolsByTheirHelp(wxToolBar* toolBar)
{
    // wx may hold the toolkit's tool bar in a box of its own.
    GtkWidget* widget = toolBar->GetConnectWidget();
    if (widget && !GTK_IS_TOOLBAR(widget) && GTK_IS_BIN(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
    if (!widget || !GTK_IS_TOOLBAR(widget)) return;
    GtkToolbar* bar = GTK_TOOLBAR(widget);
    const int items = gtk_toolbar_get_n_items(bar);
    for (int i = 0; i < items && static_cast<size_t>(i) < toolBar->GetToolsCount(); ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(i);
        GtkWidget* button = gtk_bin_get_child(GTK_BIN(gtk_toolbar_get_nth_item(bar, i)));
        if (!tool || !tool->IsButton() || !button || HasName(button)) continue;
        const wxString name = tool->GetLabel().empty() ? tool->GetShortHelp() : tool->GetLabel();
        if (AtkObject* accessible = gtk_widget_get_accessible(button))
            atk_object_set_name(accessible, wxStripMenuCodes(name).utf8_str());
    }
}
