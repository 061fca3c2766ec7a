// The wire-frame draw operations of the control-point classes (their Draw slot). Everything goes
// through the draw and pick layer, so the same code draws and picks.
#pragma once

class CCurveObject;
class CSurfaceObject;
class CFacetObject;

// Render modes as the draws read them: 10 quick, 0 normal, 20 mesh; other positive values are the
// shaded modes (dragged objects), negative values a reduced form.
void DrawCurveWireFrame(const CCurveObject& curve, int mode);
void DrawSurfaceWireFrame(const CSurfaceObject& surface, int mode);
void DrawFacetWireFrame(const CFacetObject& facet, int mode);
