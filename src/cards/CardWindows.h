#pragma once

// Registers the tech card editor (window code 54) and the product editor (code 56) with the window
// router, which opens them modally over the main window.
void RegisterCardWindows();
