// The slice viewer: pages through the layers of an SLC file over the model in the 3-D views. Its file
// side is here: the index of the layers, the unit's scale, the counter of the title and the drawing
// of one layer as closed polylines at its height.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kit/tool_dialog.h"

// The file the viewer opens: "orva" at start-up, then the file the slicing command wrote last or the
// one opened in the viewer.
extern std::string g_sliceFileName;
void SetSliceFileName(const std::string& path);

struct SlcLayerIndex {
  bool accepted = false;         // the file begins with "-SLC"
  float scale = 1.0f;            // 25.4 for an INCH file
  std::vector<uint32_t> offsets;  // file positions of the whole layer records (not the termination)
  bool whole = false;             // the layers end at the termination record (the file is not cut short)
};

// Indexes the layers of the file's bytes; a file that does not begin with "-SLC" is refused (no
// layers). Only layers whose boundaries lie wholly within the bytes are indexed.
SlcLayerIndex IndexSlcLayers(const uint8_t* data, size_t size);

// The title's counter: " [ position / count ]".
std::string SliceLayerCounter(int position, int count);

// The scroll position after a scroll code (line -1/+1, page -10/+10, thumb position or track), clamped
// to 0..count - 1.
int SliceViewerScrollPosition(int position, int count, int code, int thumb);

// Draws one indexed layer through the draw layer: per boundary an open polyline through its vertices
// and back to the first, every point scaled and at the layer's scaled height.
void DrawSlcLayer(const uint8_t* data, size_t size, const SlcLayerIndex& index, int layer);

// The viewer window (template 243): a scroll bar over the layers, Open and Show All.
constexpr int kSliceViewerTemplate = 243;
constexpr int kSliceViewerScrollBar = 1601;
constexpr int kSliceViewerOpenButton = 1001;
constexpr int kSliceViewerShowAllButton = 1002;
constexpr int kOpenFolderBitmap = 161;

class CSliceViewer : public CToolDialog {
 public:
  explicit CSliceViewer(const ToolKey& key);
  ~CSliceViewer() override;

  bool OnInitDialog() override;
  void DrawFeedback(uint32_t state) override;

  // Reads g_sliceFileName (".slc" added when it has no extension) and shows its first layer.
  void ReadSlcFile();
  void OnHScroll(int code, int thumb);
  void OnOpen();
  void OnShowAll();

  std::string caption;
  std::vector<uint8_t> file;  // the open file's bytes (empty: none open)
  bool fileOpen = false;
  SlcLayerIndex index;
  int currentLayer = 0;
  int layerCount = 0;

 private:
  void CloseFile();
};

// Command 9111: a new viewer over the views.
CSliceViewer* ShowSlicesCommand();
