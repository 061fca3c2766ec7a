// Text to curves of 256 characters of Liberation Sans at a 40-pixel character height (at most 100 ms;
// block text beside it), and Divide by 10 of one open curve of 1,000 control points (at most 5 ms), in
// a 1024 x 768 top view.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "model/curve_object.h"
#include "model/object_list.h"
#include "model/scene_model.h"
#include "tools/curves/block_dialog.h"
#include "tools/curves/curve_edit_commands.h"
#include "tools/curves/text_to_curves.h"
#include "tools/kit/current_view.h"
#include "tools/kit/view_frame.h"
#include "top_view_design.h"
#include "view/draw_context.h"
#include "view/orva_view.h"

namespace {

using BenchDesign = bench_support::TopViewDesign;

// Times TextToCurves and DivideCurves, which work on the global object list while a top view
// design stands by. What a pass leaves behind would burden the next one, so each loop empties the
// model and the list with the timer paused. The text rows differ only in the blockText flag.
std::string Sample256() {
  const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 ";
  // One copy of the line has 55 characters, so five copies make 275, cut to 256.
  std::string text;
  while (text.size() < 256) text += line;
  return text.substr(0, 256);
}

void TextToCurvesOf256(benchmark::State& state, int blockText) {
  BenchDesign design;
  g_textLogFont.faceName = "Liberation Sans";
  // As in a Windows LOGFONT, a negative height asks for the character height, not the cell height.
  g_textLogFont.height = -40;
  g_textFont = Font::Open(g_textLogFont);
  // SkipWithError does not leave the function, so the return is needed to keep the loop from
  // running without a font.
  if (!g_textFont) {
    state.SkipWithError("Liberation Sans cannot be opened");
    return;
  }
  BlockDialog().thicknessText = "1";
  const std::string text = Sample256();
  for (auto _ : state) {
    TextToCurves(text, blockText, ViewFrame{});
    state.PauseTiming();
    design.model.NewModel();
    ResetObjectList();
    state.ResumeTiming();
  }
  g_textFont.reset();
}

void BM_TextToCurvesOf256Characters(benchmark::State& state) { TextToCurvesOf256(state, 0); }
void BM_BlockTextOf256Characters(benchmark::State& state) { TextToCurvesOf256(state, 1); }

void BM_DivideByTenAThousandPointCurve(benchmark::State& state) {
  BenchDesign design;
  std::vector<Vec3> points;
  // A zigzag: x runs from 0 to 9.99 while y alternates between 0 and 0.5.
  for (int i = 0; i < 1000; ++i) points.emplace_back(0.01f * i, (i % 2) * 0.5f, 0.0f);
  for (auto _ : state) {
    state.PauseTiming();
    // Starts each pass from a fresh curve of 1,000 points; otherwise it would divide the result of
    // the pass before.
    design.model.NewModel();
    ResetObjectList();
    auto curve = std::make_unique<CCurveObject>();
    curve->SetPoints(static_cast<int64_t>(points.size()), points.data());
    AddNewObject(std::move(curve));
    state.ResumeTiming();
    DivideCurves(10);
  }
}

}  // namespace

BENCHMARK(BM_TextToCurvesOf256Characters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockTextOf256Characters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DivideByTenAThousandPointCurve)->Unit(benchmark::kMillisecond);
