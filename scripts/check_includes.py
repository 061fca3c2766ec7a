#!/usr/bin/env python3
"""Checks that the source folders include one another only in the direction of the layers.

    check_includes.py [SRC_FOLDER]      (default: the src/ folder beside this script's folder)

Rules:
  - kernel/ includes only kernel/; platform/ (with headless/) only platform/; besides that, system
    and library headers and the headers of OPEN_TO_ALL.
  - Qt headers only in platform/qt/ and main.cpp.
  - every other folder includes the folders below it freely and a folder above it only through the
    service headers named in ALLOWED_UPWARD.
  - a family of tools (a folder of tools/ other than kit/) includes the kit and its own headers, never
    a sibling family's: a piece that two families need stands in the kit. The kit includes no family.

Prints every include that breaks a rule and exits with 1 when there is one.
"""
import os
import re
import sys

# The layers from the bottom up: a folder may include any folder of a lower rank.
RANKS = {
    "kernel": 0,
    "platform": 0,
    "model": 1,
    "view": 2,
    "render": 3,
    "exchange": 4,
    "manufacturing": 5,
    "tools": 6,
    "app": 7,
    "platform/qt": 8,
    "main.cpp": 9,
}

# Folders that include only their own kind (and system or library headers).
CLOSED = {"kernel": {"kernel"}, "platform": {"platform"}, "platform/qt": {"platform", "platform/qt"}}

# The services a lower layer calls in a higher one, by the header that declares them.
ALLOWED_UPWARD = {
    "app/color_swatch_button.h",  # the colour swatch of the dialogs below the shell
    "app/dialog_texts.h",    # the texts of the dialogs below the shell in the active language
    "app/layer_table.h",     # layer visibility, read when drawing and picking
    "app/progress.h",        # the progress window of long operations (renders, slicing, estimates)
    "app/settings.h",        # the colours, grid and zoom settings the views and tools read
    "app/shell.h",           # message boxes, file prompts, status texts, cursors, abort polling
    "app/ui_strings.h",      # the UI texts of messages
    "app/view_commands.h",   # the command map every view is made with
    "manufacturing/slicing.h",  # the bridges hand outside programs the sliced model as STL
    "manufacturing/slice_commands.h",  # the bridges run Cut into Slices with a machine fixed
    "render/software_renderer.h",  # the shaded views the view renderer hands to the renderer
    "tools/copy/facet_commands.h",   # Extend to Solid, which the output side's dialog runs
    "tools/kit/box_pick_tool.h",     # the machining box the NC dialog lets the user pick in the views
    "tools/kit/interactive_tool.h",  # the active tool that a view's input and feedback go to
    "tools/kit/point_input.h",       # the vector input that a dialog's Setup hands over to
    "tools/kit/tool_dialog.h",       # modeless dialogs that are the base tool (the slice viewer)
    "tools/kit/tool_services.h",     # undo, redraws, the base tool
    "view/current_view.h",   # the current camera, whose model records new objects and picks, and its class
    "view/draw_context.h",   # the draw and pick layer that objects draw through
    "view/wire_frames.h",    # the wire frames that curves, surfaces and meshes draw as
}

# Headers every folder may include, the closed ones too.
OPEN_TO_ALL = {
    "platform/program_state.h",  # each file registers the reset of the globals it defines
}

# Files that may break a rule, with the reason.
ALLOWED_FILES = {
    # The program's start-up joins the application to the Qt backend.
    ("platform/qt/qt_program.h", "app/main_frame.h"),
    ("platform/qt/qt_program.h", "app/orva_app.h"),
    ("platform/qt/qt_program.h", "app/program_statics.h"),
    ("platform/qt/qt_program.h", "app/shell_host.h"),
    ("platform/qt/qt_program.h", "app/version.h"),
    # A failure of OpenGL is told to the user from the start.
    ("platform/qt/qt_main.cpp", "view/opengl_shading.h"),
}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
QT_HEADER = re.compile(r"^(Q[A-Z][A-Za-z0-9]*|Qt[A-Za-z]*/.*|q[a-z]+/.*\.h)$")


def folder_of(relative):
    """The layer a path below src/ belongs to, or None for a folder the check does not know."""
    parts = relative.split("/")
    if len(parts) == 1:
        return parts[0] if parts[0] in RANKS else None
    if parts[0] == "platform":
        return "platform/qt" if len(parts) > 2 and parts[1] == "qt" else "platform"
    return parts[0] if parts[0] in RANKS else None


def tool_family(relative):
    """The folder of tools/ that a path below src/ stands in ("kit" for the kit), or None."""
    parts = relative.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "tools" else None


def check_file(root, relative, problems):
    own = folder_of(relative)
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        lines = source.readlines()
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        where = f"{relative}:{number}: "
        if kind == "<":
            if QT_HEADER.match(name) and own not in ("platform/qt", "main.cpp"):
                problems.append(where + f"Qt header <{name}> outside platform/qt/ and main.cpp")
            continue
        target = name
        if not os.path.exists(os.path.join(root, target)):
            beside = os.path.normpath(os.path.join(os.path.dirname(relative), name))
            if os.path.exists(os.path.join(root, beside)):
                target = beside
        other = folder_of(target)
        if other is None or own is None:
            problems.append(where + f'"{name}": a folder the include rules do not know')
            continue
        if (relative, target) in ALLOWED_FILES:
            continue
        if own == "tools" and other == "tools":
            family, theirs = tool_family(relative), tool_family(target)
            if family == "kit" and theirs not in (None, "kit"):
                problems.append(where + f'the kit includes "{name}" of the family tools/{theirs}/')
            elif family not in (None, "kit") and theirs not in (None, "kit", family):
                problems.append(where + f'tools/{family}/ includes "{name}" of the sibling family tools/{theirs}/')
            continue
        if other == own or target in OPEN_TO_ALL:
            continue
        if own in CLOSED:
            if other not in CLOSED[own]:
                problems.append(where + f'{own}/ includes "{name}" of {other}/')
            continue
        if other == "platform/qt":
            if own != "main.cpp":
                problems.append(where + f'{own}/ includes "{name}" of the Qt backend')
            continue
        if RANKS[other] < RANKS[own]:
            continue
        if target not in ALLOWED_UPWARD:
            problems.append(where + f'{own}/ includes "{name}" of {other}/, a higher layer')


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(here), "src")
    problems = []
    for folder, _, files in os.walk(root):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                relative = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                check_file(root, relative, problems)
    for problem in sorted(problems):
        print(problem)
    if problems:
        print(f"{len(problems)} include(s) against the layer rules")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
