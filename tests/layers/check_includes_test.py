#!/usr/bin/env python3
"""The include check itself: on a copy of the source folders it passes, and one planted include
against the layers makes it fail and name the planted file."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK, SOURCE = sys.argv[1], sys.argv[2]

# (planted file, included line, whether the check must pass)
CASES = [
    ("kernel/planted.h", '#include "model/scene_object.h"', False),
    ("kernel/planted.cpp", '#include "platform/canvas.h"', False),
    ("platform/planted.cpp", '#include "app/shell.h"', False),
    ("platform/headless/planted.cpp", '#include "kernel/vector_math.h"', False),
    ("model/planted.cpp", "#include <QWidget>", False),
    ("model/planted.cpp", "#include <QtCore/QString>", False),
    ("model/planted.cpp", '#include "app/menus.h"', False),
    ("view/planted.cpp", '#include "platform/qt/qt_backend.h"', False),
    ("model/planted.cpp", '#include "missing/thing.h"', False),
    ("model/planted.cpp", '#include "app/shell.h"', True),
    ("app/planted.cpp", '#include "model/scene_object.h"', True),
    ("platform/qt/planted.cpp", "#include <QWidget>", True),
    # The tools' families are the tools' layer: they use the kit and the layers below, nothing above.
    ("tools/curves/planted.cpp", '#include "tools/kit/interactive_tool.h"', True),
    ("tools/mapping/planted.cpp", '#include "model/object_list.h"', True),
    ("tools/deform/planted.cpp", '#include "app/menus.h"', False),
    # A family includes the kit and its own headers, never a sibling family's; the kit no family's.
    ("tools/sweeps/planted.cpp", '#include "tools/sweeps/sweep_rows.h"', True),
    ("tools/sweeps/planted.cpp", '#include "tools/surfaces/surface_rows.h"', False),
    ("tools/kit/planted.cpp", '#include "tools/input/pick_tools.h"', False),
    ("model/planted.cpp", '#include "tools/transforms/planted.h"', False),
]


def run(root):
    result = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
    return result.returncode, result.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "src")
        shutil.copytree(SOURCE, root)
        code, output = run(root)
        if code != 0:
            failures.append("the copy of the tree fails already:\n" + output)
        for relative, line, passes in CASES:
            path = os.path.join(root, relative)
            with open(path, "w", encoding="utf-8") as planted:
                planted.write("// planted\n" + line + "\n")
            code, output = run(root)
            os.remove(path)
            if passes and code != 0:
                failures.append(f"{relative} with {line}: refused\n{output}")
            if not passes and (code != 1 or relative + ":2:" not in output):
                failures.append(f"{relative} with {line}: not refused (exit {code})\n{output}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
