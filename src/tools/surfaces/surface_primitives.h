// Surface > Cylinder, Cone and Sphere: one fixed net of unit size about the world origin, closed around the z
// axis, added as a new picked surface (then sized and placed with the transform tools).
#pragma once

// The control radius r = 3 / (cos 60 degrees + 2) = 1.2, with which the closed six-point ring passes through
// radius 1 at its knots.
double PrimitiveRingRadius();

// A 6 x 2 net from z = -1 to z = +1, straight along v (vLevel 1).
void CreateCylinder();
// The cylinder with its top column drawn into the apex (0, 0, 1).
void CreateCone();
// A 6 x 6 net whose free-ended meridians run once from the pole at z = -1 to the pole at z = +1.
void CreateSphere();
