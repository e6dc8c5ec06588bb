/*
 * Defines the program's entry point, which creates and runs OmbrelApp.
 */
#include "app/OmbrelApp.h"

wxIMPLEMENT_APP(OmbrelApp);
