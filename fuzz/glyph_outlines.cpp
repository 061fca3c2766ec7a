// Opens arbitrary bytes as a font file and turns the printable ASCII characters (0x20-0x7E) into
// outline curves and into letter blocks in a headless view: every glyph outline FreeType gives from
// whatever the tables hold must resample, block and draw inside its arrays.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/object_list.h"
#include "platform/fonts.h"
#include "tools/curves/text_to_curves.h"
#include "tools/kit/view_frame.h"
#include "view/view_camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_support::StartModel();
  CSceneModel& model = fuzz_support::ModelInCurrentView();
  model.NewModel();
  fuzz_support::HeadlessView view;
  g_currentCamera->Resize(64, 48);
  g_currentCamera->worldToView = kIdentityMatrix;

  static const std::string printable = [] {
    std::string text;
    for (char c = 0x20; c <= 0x7E; ++c) text += c;
    return text;
  }();
  FontDescription description;
  description.faceName = "fuzz";
  description.height = -64;
  g_textFont = Font::OpenBytes(std::vector<uint8_t>(data, data + size), description);
  if (g_textFont) {
    TextToCurves(printable, 0, ViewFrame{});
    TextToCurves(printable, 1, ViewFrame{});
    for (CSceneObject* object = g_objectListHead; object; object = object->next) view.DrawWireFrames(*object);
  }
  g_textFont.reset();
  model.NewModel();
  return 0;
}
