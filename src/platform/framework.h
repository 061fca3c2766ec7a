// The application framework: windows that take messages, the message queue, the multiple-document main
// frame with its child frames and views, document templates and documents, command routing with
// update handlers, toolbars, the status bar and cursors. A backend (Qt for the program, headless for
// tests) makes it visible and feeds it input; the framework itself draws nothing on screen.
// This header gathers the framework's parts; include a part alone where that is all a file needs.
#pragma once

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/command_target.h"
#include "platform/document.h"
#include "platform/frames.h"
#include "platform/window.h"
