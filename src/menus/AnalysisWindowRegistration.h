#pragma once

// Registers the analysis window with the window router (codes 33, 51, 60, 61, 70).
void RegisterAnalysisWindows();
