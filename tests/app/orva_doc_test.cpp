// The design's document: New, Open and Save through its model part, the modified flag, and the
// stepping through its views that redraws every view of the model.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/orva_doc.h"
#include "app/ui_strings.h"
#include "model/object_list.h"
#include "model/scene_object.h"
#include "support/test_paths.h"
#include "view/draw_context.h"
#include "view/orva_view.h"
#include "../view/view_test_support.h"

namespace {

using OrvaDocTest = ViewStateTest;

TEST_F(OrvaDocTest, ThreeViewsGiveThreeCamerasThenNullAndTheDrawingTargetComesBack) {
  COrvaDoc doc;
  COrvaView views[3];
  COrvaView elsewhere;
  for (COrvaView& v : views) doc.AddView(&v);
  SetDrawView(&elsewhere);
  for (int round = 0; round < 2; ++round) {
    for (COrvaView& v : views) {
      EXPECT_EQ(doc.NextViewCamera(), static_cast<CViewCamera*>(&v)) << round;
      EXPECT_EQ(GetDrawView(), &v) << round;
    }
    EXPECT_EQ(doc.NextViewCamera(), nullptr) << round;
    EXPECT_EQ(GetDrawView(), &elsewhere) << round;  // and the next call starts again
  }
  // The model's redraw of all views reaches each of them through the stepping.
  SetCurrentCamera(&views[1]);
  views[1].model = &doc;
  RedrawAllViews();
  EXPECT_EQ(GetDrawView(), &elsewhere);
  SetDrawView(nullptr);
  SetCurrentCamera(nullptr);
  for (COrvaView& v : views) doc.RemoveView(&v);
}

TEST_F(OrvaDocTest, NewOpenSaveGoToTheModelAndTheDocumentKeepsTheModifiedFlag) {
  RecordingShellHost& host = ResetRecordingShellHost();
  const std::string folder = testing_support::ScratchDirectory();
  const std::string path = folder + "/copy.ozd";
  COrvaDoc doc;
  ASSERT_TRUE(doc.OnOpenDocument(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
  int count = 0;
  CSceneObject* cursor = nullptr;
  while (NextObject(&cursor, -1, 0)) ++count;
  EXPECT_EQ(count, 12);  // band, eight stones, profile, block, subtraction

  doc.SetModified(1);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_TRUE(doc.OnSaveDocument(path));
  EXPECT_FALSE(doc.IsModified());  // a successful save clears the flag through the model
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(doc.OnSaveDocument(folder + "/no such folder/x.ozd"));
  // "Cannot write to file!", the file and the reason.
  EXPECT_EQ(host.messages, (std::vector<std::string>{GetUIString(10015) + "\n\n" + folder +
                                                     "/no such folder/x.ozd\n" + std::strerror(ENOENT)}));

  EXPECT_TRUE(doc.OnNewDocument());
  EXPECT_EQ(g_objectListHead, nullptr);
  ASSERT_TRUE(doc.OnOpenDocument(path));
  EXPECT_NE(g_objectListHead, nullptr);
}

TEST_F(OrvaDocTest, ADocumentTakesItsDesignWithIt) {
  {
    COrvaDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(ORVANITE_SOURCE_DATA_DIR "/samples/ring.ozd"));
    ASSERT_NE(g_objectListHead, nullptr);
  }
  EXPECT_EQ(g_objectListHead, nullptr);
}

}  // namespace
