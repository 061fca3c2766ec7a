"""ezdxf as the independent party of the DXF tests.

  dxf_peer.py make FOLDER   writes the fixture files (R12, R2000 and R2018, CR LF and LF) into FOLDER and
                            prints "<file> <area>" for each polyface fixture
  dxf_peer.py read FILE     reads FILE and prints what ezdxf finds in its modelspace, one entity
                            after the other: a line "<type> <layer> ..." and then its lines "V x y z"
                            (points, "%.3f"), for a polyface mesh one line "F x y z x y z ..." per face
"""
import os
import sys

# ezdxf writes some objects in the order of a set: one hash seed makes the files the same every run.
if os.environ.get("PYTHONHASHSEED") != "0":
    os.environ["PYTHONHASHSEED"] = "0"
    os.execv(sys.executable, [sys.executable] + sys.argv)

import ezdxf
from ezdxf.render import MeshBuilder

# The same fixtures on every run (no creation time or fresh GUIDs), so the seeds copied from them
# do not change.
ezdxf.options.write_fixed_meta_data_for_testing = True


def save(doc, folder, name, crlf):
    path = os.path.join(folder, name)
    doc.saveas(path)
    if crlf:
        with open(path, "rb") as f:
            data = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        with open(path, "wb") as f:
            f.write(data)
    return path


def mesh_area(vertices, faces):
    total = 0.0
    for face in faces:
        p = [vertices[i] for i in face]
        nx = ny = nz = 0.0
        for k in range(len(p)):
            a, b = p[k], p[(k + 1) % len(p)]
            nx += (a.y - b.y) * (a.z + b.z)
            ny += (a.z - b.z) * (a.x + b.x)
            nz += (a.x - b.x) * (a.y + b.y)
        total += 0.5 * (nx * nx + ny * ny + nz * nz) ** 0.5
    return total


def faces_doc(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_3dface([(0, 0, 0), (2, 0, 0), (2, 1, 0.5), (0, 1, 0.5)], dxfattribs={"layer": "A"})
    msp.add_3dface([(2, 0, 0), (3, 0, 0), (2, 1, 0.5), (2, 1, 0.5)], dxfattribs={"layer": "A"})
    msp.add_3dface([(0, 0, 5), (1, 0, 5), (0, 1, 5), (0, 1, 5)], dxfattribs={"layer": "B"})
    return doc


def polyface_doc(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    pf = msp.add_polyface(dxfattribs={"layer": "P"})
    # A strip of three quads sharing their edges, and one triangle.
    pf.append_faces([
        [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)],
        [(1, 0, 0), (2, 0, 0.5), (2, 1, 0.5), (1, 1, 0)],
        [(2, 0, 0.5), (3, 0, 1), (3, 1, 1), (2, 1, 0.5)],
        [(0, 1, 0), (1, 1, 0), (0.5, 2, 0)],
    ])
    # Invisible edges: the corner numbers of the first face become negative.
    first_face = [v for v in pf.vertices if v.is_face_record][0]
    first_face.dxf.vtx0 = -abs(first_face.dxf.vtx0)
    first_face.dxf.vtx2 = -abs(first_face.dxf.vtx2)
    return doc, pf


def curves_doc(version):
    doc = ezdxf.new(version)
    doc.layers.add("LINE")  # a layer-table entry that reads like an entity name
    msp = doc.modelspace()
    msp.add_line((1, 2, 3), (4, 5, 6))
    msp.add_circle((1, 1, 2), 10)
    msp.add_arc((0, 0, 1), 5, 350, 10)
    msp.add_arc((0, 0, 0), 2, 30, 30)
    closed = msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 3, 1), (0, 0, 0)])
    closed.close(True)
    flagged = msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 3, 1)])
    flagged.close(True)
    return doc


def band_profile():
    """The 16 points of a ring band's section around (9, 0): a rounded rectangle 2 wide, 1 thick."""
    import math
    points = []
    for k in range(16):
        a = 2 * math.pi * k / 16
        points.append((9 + 1.0 * math.cos(a) + 0.1 * math.cos(3 * a), 0.5 * math.sin(a)))
    return points


def closed_doc(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    profile = band_profile()
    # Closed by the flag alone, as ezdxf and most writers close a polyline: 2-D and 3-D.
    msp.add_polyline2d(profile, close=True)
    msp.add_polyline3d([(x, 0, z) for x, z in profile], close=True)
    # Closed by the flag and by a repeated first vertex.
    msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 3, 1), (0, 3, 1), (0, 0, 0)], close=True)
    # Open: no flag, no repeat.
    msp.add_polyline3d([(0, 0, 0), (4, 0, 0), (4, 3, 1)])
    return doc


def lwpolylines_doc():
    """A drawing of five LWPOLYLINEs, which the reader does not take."""
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    for k in range(5):
        msp.add_lwpolyline([(k, 0), (k + 1, 0), (k + 1, 1)], close=k % 2 == 0)
    return doc


def mixed_doc():
    """Entities the reader takes beside others it does not, in a block definition and the drawing."""
    doc = ezdxf.new("R2000")
    block = doc.blocks.new(name="STONE")
    block.add_circle((0, 0), 1)
    block.add_point((0, 0))
    msp = doc.modelspace()
    msp.add_line((0, 0, 0), (1, 1, 0))
    msp.add_lwpolyline([(0, 0), (1, 0), (1, 1)])
    msp.add_ellipse((0, 0), major_axis=(2, 0), ratio=0.5)
    msp.add_lwpolyline([(2, 0), (3, 0), (3, 1)])
    msp.add_mtext("note")
    msp.add_blockref("STONE", (5, 5))
    return doc


def text_doc(version):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    # Texts and a layer whose words are entity names, around one line.
    doc.layers.add("ARC")
    msp.add_text("CIRCLE", dxfattribs={"layer": "ARC"})
    msp.add_line((1, 2, 3), (4, 5, 6))
    msp.add_text("3DFACE")
    return doc


def make(folder):
    # The same bytes on every run: no dates or new GUIDs in the header.
    ezdxf.options.write_fixed_meta_data_for_testing = True
    areas = {}
    for version, crlf in (("R12", True), ("R2000", False)):
        tag = version.lower() + ("_crlf" if crlf else "_lf")
        save(faces_doc(version), folder, "faces_%s.dxf" % tag, crlf)
        doc, pf = polyface_doc(version)
        save(doc, folder, "polyface_%s.dxf" % tag, crlf)
        mesh = MeshBuilder.from_polyface(pf)
        areas["polyface_%s.dxf" % tag] = mesh_area(mesh.vertices, mesh.faces)
        save(curves_doc(version), folder, "curves_%s.dxf" % tag, crlf)
        save(closed_doc(version), folder, "closed_%s.dxf" % tag, crlf)
    for version in ("R12", "R2018"):
        save(text_doc(version), folder, "text_%s.dxf" % version.lower(), False)
    save(lwpolylines_doc(), folder, "lwpolylines_r2000.dxf", False)
    save(mixed_doc(), folder, "mixed_r2000.dxf", False)
    for version, crlf in (("R12", False), ("R2000", True)):
        tag = version.lower() + ("_crlf" if crlf else "_lf")
        doc, pf = polyface_doc(version)
        save(doc, folder, "polyface_%s.dxf" % tag, crlf)
        mesh = MeshBuilder.from_polyface(pf)
        areas["polyface_%s.dxf" % tag] = mesh_area(mesh.vertices, mesh.faces)
    for name, area in sorted(areas.items()):
        print("%s %.9f" % (name, area))


def point(v):
    return "V %.3f %.3f %.3f" % (v[0], v[1], v[2])


def read(path):
    doc = ezdxf.readfile(path)
    lines = []
    for e in doc.modelspace():
        kind = e.dxftype()
        if kind == "3DFACE":
            lines.append("3DFACE %s" % e.dxf.layer)
            lines += [point(e.dxf.get(name)) for name in ("vtx0", "vtx1", "vtx2", "vtx3")]
        elif kind == "POLYLINE" and e.is_poly_face_mesh:
            mesh = MeshBuilder.from_polyface(e)
            lines.append("POLYFACE %s %d %d" % (e.dxf.layer, e.dxf.m_count, e.dxf.n_count))
            for face in mesh.faces:
                lines.append("F" + "".join(point(mesh.vertices[i])[1:] for i in face))
        elif kind == "POLYLINE":
            lines.append("POLYLINE %s %s %s" % (e.dxf.layer, "3d" if e.is_3d_polyline else "other",
                                               "closed" if e.is_closed else "open"))
            lines += [point(v.dxf.location) for v in e.vertices]
        else:
            lines.append("%s %s" % (kind, e.dxf.layer))
    print("\n".join(lines))


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        read(sys.argv[2])
