// The slice viewer: pages through the layers of an SLC file over the model in the 3-D views.
#pragma once

#include <string>

// The file the viewer opens: "orva" at start-up, then the file the slicing command wrote last or the
// one opened in the viewer.
extern std::string g_sliceFileName;
void SetSliceFileName(const std::string& path);
