// The view renderer: the whole picture of the current camera's view in its render mode, with the
// grid and the world axes of the axis views and the objects a tool drags. It is called by the
// camera's Redraw, which makes the camera current and applies its projection first.
#pragma once

class CSceneObject;

// Draws the current camera's view into the draw and pick layer's device context. While the user
// interacts (a key, button or wheel message waiting, or a drag running) the software-rendered modes
// show fast shading and the wire frames are drawn off screen and copied to the window at the end.
void DrawView();

// The grid lines every `spacing` model units (none for a spacing of 0.001 or less) and the two world
// axes through the origin, over an axis view of the current camera.
void DrawGridAndAxes(float spacing);
