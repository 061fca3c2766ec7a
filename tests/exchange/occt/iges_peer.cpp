// Open CASCADE as a reader and writer of IGES, for the exchange tests: a program of its own, so that
// the tests themselves link nothing of it.
//
//   iges_peer read FILE LEVEL   transfers every root and prints, per root, "root ok|failed"; then per
//                               B-spline surface "surface UPOLES VPOLES UPERIODIC VPERIODIC U1 U2 V1 V2"
//                               with its points at (U1 + i / LEVEL, V1 + j / LEVEL), "p X Y Z", and per
//                               free B-spline curve "curve POLES PERIODIC T1 T2" with its points likewise
//   iges_peer distance FILE POINTS
//                               transfers every root and prints, for each point "X Y Z" of the text
//                               file POINTS, "d DISTANCE" to the nearest face or loose edge read (-1
//                               when none)
//   iges_peer write FILE LEVEL [UNIT]
//                               writes B-spline surfaces of the kinds other programs write (see Write)
//                               in the file's unit UNIT ("MM" when not given; "M", "IN" ...) and
//                               prints each as "surface ..." with its points, in millimetres, at the
//                               fractions (i / LEVEL, j / LEVEL) of its two domains
//   iges_peer faces FILE        writes a plane's and a cylinder's trimmed faces, as Open CASCADE writes
//                               faces other than B-spline surfaces
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void PrintPoint(const gp_Pnt& p) { std::printf("p %.9g %.9g %.9g\n", p.X(), p.Y(), p.Z()); }

int Steps(double span, int level) { return static_cast<int>(std::lround(span * level)); }

void PrintSurface(const Handle(Geom_BSplineSurface)& s, int level) {
  double u1, u2, v1, v2;
  s->Bounds(u1, u2, v1, v2);
  std::printf("surface %d %d %d %d %.9g %.9g %.9g %.9g\n", s->NbUPoles(), s->NbVPoles(), s->IsUPeriodic() ? 1 : 0,
              s->IsVPeriodic() ? 1 : 0, u1, u2, v1, v2);
  for (int i = 0; i <= Steps(u2 - u1, level); ++i)
    for (int j = 0; j <= Steps(v2 - v1, level); ++j) PrintPoint(s->Value(u1 + double(i) / level, v1 + double(j) / level));
}

void PrintCurve(const Handle(Geom_BSplineCurve)& c, int level) {
  const double t1 = c->FirstParameter(), t2 = c->LastParameter();
  std::printf("curve %d %d %.9g %.9g\n", c->NbPoles(), c->IsPeriodic() ? 1 : 0, t1, t2);
  for (int i = 0; i <= Steps(t2 - t1, level); ++i) PrintPoint(c->Value(t1 + double(i) / level));
}

int Read(const char* file, int level) {
  IGESControl_Reader reader;
  if (reader.ReadFile(file) != IFSelect_RetDone) {
    std::printf("unreadable\n");
    return 1;
  }
  const int roots = reader.NbRootsForTransfer();
  for (int i = 1; i <= roots; ++i) std::printf("root %s\n", reader.TransferOneRoot(i) ? "ok" : "failed");
  for (int k = 1; k <= reader.NbShapes(); ++k) {
    const TopoDS_Shape shape = reader.Shape(k);
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
      Handle(Geom_Surface) surface = BRep_Tool::Surface(TopoDS::Face(faces.Current()));
      if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(surface)) surface = trimmed->BasisSurface();
      if (auto spline = Handle(Geom_BSplineSurface)::DownCast(surface)) {
        PrintSurface(spline, level);
      } else {
        std::printf("other surface\n");
      }
    }
    for (TopExp_Explorer edges(shape, TopAbs_EDGE, TopAbs_FACE); edges.More(); edges.Next()) {
      double first, last;
      Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edges.Current()), first, last);
      if (auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve)) curve = trimmed->BasisCurve();
      if (auto spline = Handle(Geom_BSplineCurve)::DownCast(curve)) {
        PrintCurve(spline, level);
      } else {
        std::printf("other curve\n");
      }
    }
  }
  return 0;
}

int Distances(const char* file, const char* pointsFile) {
  IGESControl_Reader reader;
  if (reader.ReadFile(file) != IFSelect_RetDone) {
    std::printf("unreadable\n");
    return 1;
  }
  reader.TransferRoots();
  std::vector<Handle(Geom_Surface)> surfaces;
  for (int k = 1; k <= reader.NbShapes(); ++k)
    for (TopExp_Explorer faces(reader.Shape(k), TopAbs_FACE); faces.More(); faces.Next())
      surfaces.push_back(BRep_Tool::Surface(TopoDS::Face(faces.Current())));
  struct Piece {
    Handle(Geom_Curve) curve;
    double first, last;
  };
  std::vector<Piece> curves;
  for (int k = 1; k <= reader.NbShapes(); ++k)
    for (TopExp_Explorer edges(reader.Shape(k), TopAbs_EDGE, TopAbs_FACE); edges.More(); edges.Next()) {
      Piece piece;
      piece.curve = BRep_Tool::Curve(TopoDS::Edge(edges.Current()), piece.first, piece.last);
      if (!piece.curve.IsNull()) curves.push_back(piece);
    }
  std::FILE* points = std::fopen(pointsFile, "r");
  if (!points) return 1;
  double x, y, z;
  while (std::fscanf(points, "%lf %lf %lf", &x, &y, &z) == 3) {
    double best = -1;
    for (const auto& surface : surfaces) {
      GeomAPI_ProjectPointOnSurf projection(gp_Pnt(x, y, z), surface);
      if (projection.NbPoints() > 0 && (best < 0 || projection.LowerDistance() < best)) best = projection.LowerDistance();
    }
    for (const Piece& piece : curves) {
      const gp_Pnt p(x, y, z);
      GeomAPI_ProjectPointOnCurve projection(p, piece.curve, piece.first, piece.last);
      double d = projection.NbPoints() > 0 ? projection.LowerDistance() : -1;
      // The ends, which a projection inside the domain does not meet.
      for (double t : {piece.first, piece.last}) {
        const double e = p.Distance(piece.curve->Value(t));
        if (d < 0 || e < d) d = e;
      }
      if (best < 0 || d < best) best = d;
    }
    std::printf("d %.9g\n", best);
  }
  std::fclose(points);
  return 0;
}

Handle(Geom_BSplineSurface) Clamped(int uPoles, int vPoles, const std::vector<double>& uInner,
                                    const std::vector<double>& vInner) {
  TColgp_Array2OfPnt poles(1, uPoles, 1, vPoles);
  for (int i = 1; i <= uPoles; ++i)
    for (int j = 1; j <= vPoles; ++j)
      poles(i, j) = gp_Pnt(2.0 * i + 0.25 * j * j, 1.5 * j - 0.1 * i * i, std::sin(0.7 * i + 1.3 * j));
  auto knots = [](const std::vector<double>& inner, TColStd_Array1OfReal*& k, TColStd_Array1OfInteger*& m) {
    const int n = static_cast<int>(inner.size()) + 2;
    k = new TColStd_Array1OfReal(1, n);
    m = new TColStd_Array1OfInteger(1, n);
    (*k)(1) = 0;
    (*m)(1) = 4;
    for (int i = 0; i < n - 2; ++i) {
      (*k)(i + 2) = inner[i];
      (*m)(i + 2) = 1;
    }
    (*k)(n) = 1;
    (*m)(n) = 4;
  };
  TColStd_Array1OfReal *uk, *vk;
  TColStd_Array1OfInteger *um, *vm;
  knots(uInner, uk, um);
  knots(vInner, vk, vm);
  Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, *uk, *vk, *um, *vm, 3, 3);
  delete uk;
  delete vk;
  delete um;
  delete vm;
  return surface;
}

void PrintFractions(const Handle(Geom_BSplineSurface)& s, int level) {
  double u1, u2, v1, v2;
  s->Bounds(u1, u2, v1, v2);
  std::printf("surface %d %d %d %d %.9g %.9g %.9g %.9g\n", s->NbUPoles(), s->NbVPoles(), s->IsUPeriodic() ? 1 : 0,
              s->IsVPeriodic() ? 1 : 0, u1, u2, v1, v2);
  for (int i = 0; i <= level; ++i)
    for (int j = 0; j <= level; ++j) PrintPoint(s->Value(u1 + (u2 - u1) * i / level, v1 + (v2 - v1) * j / level));
}

// Surfaces as other programs make them: a Bezier patch and clamped patches on even inner knots, one
// on uneven knots that an even grid holds, one on knots no grid holds, a rational quadratic cylinder
// of radius 9 and a bilinear plane. Printed as "surface ..." with the points at the fractions i / LEVEL
// and j / LEVEL of its two domains.
int Write(const char* file, int level, const char* unit) {
  std::vector<Handle(Geom_BSplineSurface)> surfaces = {
      Clamped(4, 5, {}, {0.5}),
      Clamped(5, 6, {0.5}, {1.0 / 3, 2.0 / 3}),
      Clamped(5, 6, {0.3}, {0.25, 0.5}),
      Clamped(5, 5, {0.31830988618}, {0.5}),
  };
  Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 9.0);
  Handle(Geom_RectangularTrimmedSurface) piece = new Geom_RectangularTrimmedSurface(cylinder, 0.0, 1.5 * M_PI, 0.0, 10.0);
  surfaces.push_back(GeomConvert::SurfaceToBSplineSurface(piece));
  TColgp_Array2OfPnt corners(1, 2, 1, 2);
  corners(1, 1) = gp_Pnt(0, 0, 0);
  corners(2, 1) = gp_Pnt(10, 0, 1);
  corners(1, 2) = gp_Pnt(0, 8, 2);
  corners(2, 2) = gp_Pnt(10, 8, 3);
  TColStd_Array1OfReal ends(1, 2);
  ends(1) = 0;
  ends(2) = 1;
  TColStd_Array1OfInteger twice(1, 2);
  twice(1) = twice(2) = 2;
  surfaces.push_back(new Geom_BSplineSurface(corners, ends, ends, twice, twice, 1, 1));
  IGESControl_Controller::Init();
  IGESControl_Writer writer(unit, 0);
  for (const auto& surface : surfaces) writer.AddGeom(surface);
  writer.ComputeModel();
  if (!writer.Write(file)) return 1;
  for (const auto& surface : surfaces) PrintFractions(surface, level);
  return 0;
}

// A square of a plane and a quarter of a cylinder of radius 9, as faces.
int WriteFaces(const char* file) {
  Handle(Geom_Plane) plane = new Geom_Plane(gp_Ax3());
  Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 9.0);
  IGESControl_Controller::Init();
  IGESControl_Writer writer("MM", 0);
  writer.AddShape(BRepBuilderAPI_MakeFace(plane, 0.0, 10.0, 0.0, 8.0, 1e-7).Face());
  writer.AddShape(BRepBuilderAPI_MakeFace(cylinder, 0.0, 0.5 * M_PI, 0.0, 10.0, 1e-7).Face());
  writer.ComputeModel();
  return writer.Write(file) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Only what we print goes to the standard output.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) return Read(argv[2], std::atoi(argv[3]));
  if (argc == 4 && std::strcmp(argv[1], "distance") == 0) return Distances(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "faces") == 0) return WriteFaces(argv[2]);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "write") == 0)
    return Write(argv[2], std::atoi(argv[3]), argc == 5 ? argv[4] : "MM");
  std::fprintf(stderr, "usage: iges_peer read FILE LEVEL | write FILE LEVEL [UNIT] | faces FILE\n");
  return 2;
}
