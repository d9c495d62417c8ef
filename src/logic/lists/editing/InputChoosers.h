#pragma once

// The copies and the menu-requirement journal ask the user through the one parameter dialog ReportParameterDialog;
// this sets their chooser hooks to it.
void InstallInputChoosers();
