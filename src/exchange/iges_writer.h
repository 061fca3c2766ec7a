// The IGES writer: the design's curves as rational B-spline curves (entity 126) and its surfaces as
// rational B-spline surfaces (entity 128), all weights 1, in 80-column records ending in CR LF.
// Surfaces are padded as the tessellation pads them and their end rows converted, so that the written
// clamped surface is exactly the program's uniform cubic one and our reader recognises its closed
// directions and clamped ends.
#pragma once

#include <cstdio>
#include <string>

class CSceneObject;

// Walks the list from `first` (shown or picked objects on any layer, into Boolean objects) and writes
// the file whole beside the target. False when the file could not be created, written or closed; an
// earlier file at the path is then left as it was.
bool WriteIgesFile(CSceneObject* first, const std::string& path);

// The same file written to an open stream; false when a write failed.
bool WriteIgesStream(CSceneObject* first, std::FILE* out);
