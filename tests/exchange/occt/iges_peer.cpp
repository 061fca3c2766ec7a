// Open CASCADE as a reader and writer of IGES, for the exchange tests: a program of its own, so that
// the tests themselves link nothing of it.
//
//   iges_peer read FILE LEVEL   transfers every root and prints, per root, "root ok|failed"; then per
//                               B-spline surface "surface UPOLES VPOLES UPERIODIC VPERIODIC U1 U2 V1 V2"
//                               with its points at (U1 + i / LEVEL, V1 + j / LEVEL), "p X Y Z", and per
//                               free B-spline curve "curve POLES PERIODIC T1 T2" with its points likewise
//   iges_peer write FILE        writes one B-spline surface of 4 x 5 poles and prints "pole X Y Z" row by row
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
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

int Write(const char* file) {
  TColgp_Array2OfPnt poles(1, 4, 1, 5);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) poles(i, j) = gp_Pnt(2.0 * i + 0.25 * j * j, 1.5 * j - 0.1 * i * i, std::sin(0.7 * i + 1.3 * j));
  TColStd_Array1OfReal uKnots(1, 2), vKnots(1, 3);
  TColStd_Array1OfInteger uMults(1, 2), vMults(1, 3);
  uKnots(1) = 0; uKnots(2) = 1; uMults(1) = 4; uMults(2) = 4;
  vKnots(1) = 0; vKnots(2) = 0.5; vKnots(3) = 1; vMults(1) = 4; vMults(2) = 1; vMults(3) = 4;
  Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(poles, uKnots, vKnots, uMults, vMults, 3, 3);
  IGESControl_Controller::Init();
  IGESControl_Writer writer("MM", 0);
  writer.AddGeom(surface);
  writer.ComputeModel();
  if (!writer.Write(file)) return 1;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) std::printf("pole %.9g %.9g %.9g\n", poles(i, j).X(), poles(i, j).Y(), poles(i, j).Z());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only what we print goes to the standard output.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_Printer));
  if (argc == 4 && std::strcmp(argv[1], "read") == 0) return Read(argv[2], std::atoi(argv[3]));
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
  std::fprintf(stderr, "usage: iges_peer read FILE LEVEL | write FILE\n");
  return 2;
}
