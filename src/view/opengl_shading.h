// Fast shading: one OpenGL frame of the current camera's view into its window.
#pragma once

class DeviceContext;

// One frame into the window of the current camera's view through the device context.
//
// Until the OpenGL frame is built the view shows its background in this mode (and in the software
// rendered modes, which fall back to it): the curves and T-lines the view renderer draws over the
// frame stay visible.
void RenderOpenGL(DeviceContext* dc);
