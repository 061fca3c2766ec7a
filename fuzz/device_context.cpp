// Drawing with arbitrary coordinates and sizes must stay inside the canvas and finish: lines with any
// 32-bit end points and pen widths, rectangles, copies, 24-bit rows and stretched images.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/device_context.h"
#include "platform/fonts.h"

namespace {
// Hands out the input four bytes at a time, moving its own pointer and count forward as it goes.
struct Reader {
  const uint8_t* data;
  size_t size;
  int32_t Int() {
    int32_t v = 0;
    if (size >= 4) {
      std::memcpy(&v, data, 4);
      data += 4;
      size -= 4;
    } else {
      // Dropping a tail of one to three bytes brings size to 0, which ends the caller's loop;
      // later reads give 0.
      size = 0;
    }
    return v;
  }
  // A small value in [0, n).
  int Small(int n) { return static_cast<int>(static_cast<uint32_t>(Int()) % static_cast<uint32_t>(n)); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  Canvas canvas(1 + in.Small(64), 1 + in.Small(64), 0);
  Canvas other(1 + in.Small(16), 1 + in.Small(16), 7);
  DeviceContext dc(&canvas);
  // Four rows of five pixels, the largest image that cases 5 and 6 describe.
  std::vector<uint8_t> image(static_cast<size_t>(Image24RowBytes(5)) * 4, 0x5A);
  // Pen, position and clip carry over between passes, so operations act in combination. Each pass
  // uses up input, so the loop ends.
  while (in.size > 0) {
    switch (in.Small(8)) {
      case 0:
        dc.SelectPen({static_cast<uint32_t>(in.Int()), 1 + in.Small(5)});
        break;
      case 1:
        dc.MoveTo(in.Int(), in.Int());
        break;
      case 2:
        dc.LineTo(in.Int(), in.Int());
        break;
      case 3: {
        PixelRect r{in.Int(), in.Int(), in.Int(), in.Int()};
        uint32_t brush = 3;
        if (in.Small(2)) dc.DrawRectangle(r, &brush); else dc.FillRect(r, brush);
        break;
      }
      case 4:
        // With canvas as the source, the copy reads and writes the same pixels, so overlapping
        // areas get tried.
        dc.CopyFrom(in.Int(), in.Int(), in.Int(), in.Int(), in.Small(2) ? other : canvas, in.Int(), in.Int());
        break;
      case 5:
        // Width is 1 to 5 and height 1 to 4, never more than image was sized for.
        dc.DrawImageRows(in.Int(), in.Int(), 1 + in.Small(5), 1 + in.Small(4), image.data());
        break;
      case 6:
        dc.StretchImage(in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), in.Int(), 5, 4,
                        image.data());
        break;
      case 7: {
        PixelRect clip{in.Int(), in.Int(), in.Int(), in.Int()};
        if (in.Small(2)) dc.SetClipRect(clip); else dc.ResetClipRect();
        break;
      }
    }
  }
  // Decodes the whole input again, since the Reader moved only its own copies.
  DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
