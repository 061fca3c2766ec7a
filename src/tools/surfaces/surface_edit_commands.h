// The Surface menu's editing commands on the picked surfaces, changed in place: Close and Open in u and in v,
// Reverse in u and in v, Swap U/V, and Flip Normal (also for meshes, block sides and the members of Boolean
// objects). Each changed object gets its own undo entry, recorded before the change; every view is redrawn at
// the end, also when nothing was picked.
#pragma once

class CSurfaceObject;

// Reverses the order of the net in u (direction 0) or v (1): the outside turns over and the start and end
// free-end flags of that direction change places, so the net keeps its shape.
void ReverseNet(CSurfaceObject& surface, int direction);
// Transposes the net (rows and cols exchanged), recording the surface first; the closed and free-end flags of
// u and v change places where the two differ, the levels change places, the outside turns.
void SwapNetUV(CSurfaceObject& surface);

void CloseSurfacesU();    // 8100
void OpenSurfacesU();     // 8101
void CloseSurfacesV();    // 8110
void OpenSurfacesV();     // 8111
void ReverseSurfacesU();  // 8102
void ReverseSurfacesV();  // 8112
void SwapSurfacesUV();    // 8122
void FlipNormals();       // 8123
