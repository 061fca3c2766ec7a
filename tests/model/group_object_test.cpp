/*
 * Checks that a Boolean group and its children survive being written, read back, drawn, bounded,
 * moved, copied and freed. Records are either put together byte by byte with the small builders
 * below and then loaded, or saved from objects built in memory and compared with a second save. A
 * group holds its children as a linked list through next; in a subtraction the first child is the
 * body and the others cut it. Whether those subtractors are shown is carried by a mark in the
 * body's state word, so saving and loading a body depends on the group around it.
 */
#include <gtest/gtest.h>

#include "placed_test_support.h"

namespace {

class GroupObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartModelTest();
    ResetGroupObjectState();
    SetModelMatrix(kIdentityMatrix);
  }
  // Undoes SetUp in reverse order, so the group state is reset while the model test environment
  // still stands.
  void TearDown() override {
    ResetGroupObjectState();
    FinishModelTest();
  }
};

// Puts together four little-endian bytes without a bounds check, so b must reach at least to at +
// 4. The last byte is cast to unsigned before its shift because 0x80 or more shifted by 24 does
// not fit a signed int. The bytes 9E FF FF FF give -98.
int32_t I32At(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The record of a curve with one point at x.
std::vector<uint8_t> CurveRecord(float x, int32_t stateWord = 0) {
  Bytes b;
  // The I32(1) after the head is the point count. The empty curves further down write 0 there and
  // leave out the point, with the rest of the layout unchanged.
  b.Head(kTypeCurve, stateWord).I32(1).Point(x, 0, 0).I32(0).I32(0).I32(0).I32(8).I16(0);
  return b.data;
}

// A Boolean record of the given kind around the child records (each behind ':').
std::vector<uint8_t> GroupRecord(int16_t kind, const std::vector<std::vector<uint8_t>>& children) {
  Bytes b;
  b.Head(kTypeGroup).Matrix(kIdentityMatrix).I16(kind);
  for (const auto& child : children) {
    b.U8(':');
    b.data.insert(b.data.end(), child.begin(), child.end());
  }
  // Written even without children, so an empty list is the kind followed directly by '%'.
  b.U8('%');
  return b.data;
}

// Size of a record head without name, plus the placement: where a group's kind stands.
constexpr size_t kHeadSize = 4 + 4 + 64 + 4 + 64 + 4;

TEST_F(GroupObjectTest, SubtractionWithShownSubtractorsKeepsItsMarkInTheBodyState) {
  CCurveObject* body = NewCurve({Vec3(0, 0, 0), Vec3(1, 1, 1)}, kStatePicked);
  body->layer = 5;
  CGroupObject* group = NewGroup(kBooleanSubtraction, {body, NewCurve({Vec3(2, 0, 0), Vec3(3, 0, 0)})});
  group->subtractorsShown = 1;
  ObjectPtr owner(group);

  std::vector<uint8_t> bytes = SaveToBytes(*group);
  // The body's record follows the group's head, placement, kind and ':'; its state word is -98.
  size_t bodyAt = kHeadSize + 4 + 64 + 2 + 1;
  // bodyAt is 144 + 4 + 64 + 2 + 1 = 215. A record starts with its type code, and the state word
  // follows four bytes later.
  EXPECT_EQ(I32At(bytes, bodyAt), kTypeCurve);
  EXPECT_EQ(I32At(bytes, bodyAt + 4), -98);
  EXPECT_EQ(body->state, kStatePicked);
  EXPECT_EQ(body->layer, 0);  // the record cannot hold the layer; memory follows it

  ObjectPtr loaded = LoadFromBytes(bytes);
  auto* again = dynamic_cast<CGroupObject*>(loaded.get());
  ASSERT_NE(again, nullptr);
  // The flag can only come from the mark: a group's record is head, placement, kind and children,
  // with no field for it.
  EXPECT_EQ(again->subtractorsShown, 1);
  EXPECT_EQ(again->ChildCount(), 2);
  EXPECT_EQ(again->children->state, kStatePicked);
  EXPECT_EQ(again->children->layer, 0);
  // The second save matches because the first one already cleared the layer in memory; both bodies
  // now have layer 0 and the same state.
  EXPECT_EQ(SaveToBytes(*again), bytes);

  // Hidden subtractors: the body is written as it is.
  group->subtractorsShown = 0;
  body->layer = 5;
  std::vector<uint8_t> hidden = SaveToBytes(*group);
  // An unmarked state word holds the layer above bit 16 and the state below: 5 * 65536 + 1 =
  // 327681.
  EXPECT_EQ(I32At(hidden, bodyAt + 4), (5 << 16) | 1);
  ObjectPtr hiddenLoaded = LoadFromBytes(hidden);
  EXPECT_EQ(static_cast<CGroupObject*>(hiddenLoaded.get())->subtractorsShown, 0);
  EXPECT_EQ(static_cast<CGroupObject*>(hiddenLoaded.get())->children->layer, 5);
}

TEST_F(GroupObjectTest, HiddenSubtractorsLeaveOnlyTheBodyToDrawBoundAndMove) {
  CCurveObject* body = NewCurve({Vec3(0, 0, 0), Vec3(1, 1, 1)});
  CCurveObject* tool = NewCurve({Vec3(5, 5, 5), Vec3(6, 6, 6)});
  // Transform with 0 as its second argument moves flagged points only. The tool gets a flag as
  // well, so that its staying at 6 shows the group passed it over, not that it had nothing to
  // move.
  body->pickFlags[1] = 1;
  tool->pickFlags[1] = 1;
  CGroupObject* group = NewGroup(kBooleanSubtraction, {body, tool});
  ObjectPtr owner(group);
  Vec3 min, max;

  EXPECT_EQ(CountPrimitives(*group, 0), CountPrimitives(*body, 0));
  group->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_FLOAT_EQ(max.x, 1);
  Matrix4 move = kIdentityMatrix;
  move[12] = 1;
  group->Transform(move, 0);
  EXPECT_FLOAT_EQ(body->points[1].x, 2);
  EXPECT_FLOAT_EQ(tool->points[1].x, 6);  // not moved

  group->subtractorsShown = 1;  // Show Subtractors
  EXPECT_EQ(CountPrimitives(*group, 0), CountPrimitives(*body, 0) + CountPrimitives(*tool, 0));
  group->GetBoundingBox(min, max, kIdentityMatrix);
  // The tool's unmoved point at 6 now outweighs the body's point, which the move took from 1 to 2.
  EXPECT_FLOAT_EQ(max.x, 6);
  // While the solids are measured a subtraction is its body.
  g_computingSolidBounds = 1;
  // subtractorsShown is still 1 here, yet the tool no longer counts and the maximum falls from 6
  // to the body's 2.
  group->GetBoundingBox(min, max, kIdentityMatrix);
  EXPECT_FLOAT_EQ(max.x, 2);
  // The flag is global, so it is cleared as soon as the measurement is done.
  g_computingSolidBounds = 0;

  // A body that is not shown is not drawn; whole transforms move every child.
  body->state = kStateHidden;
  group->subtractorsShown = 0;
  EXPECT_EQ(CountPrimitives(*group, 0), 0);
  // With 1 the move ignores pick flags, the hidden body and the hidden subtractors: the unflagged
  // first points go from 0 to 1 and from 5 to 6, and the group's own placement moves along.
  group->Transform(move, 1);
  EXPECT_FLOAT_EQ(body->points[0].x, 1);
  EXPECT_FLOAT_EQ(tool->points[0].x, 6);
  EXPECT_FLOAT_EQ(group->placement[12], 1);
}

TEST_F(GroupObjectTest, UnionMovesThePickedPointsOfEveryShownChild) {
  CCurveObject* a = NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)});
  CCurveObject* b = NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)});
  CCurveObject* hidden = NewCurve({Vec3(0, 0, 0), Vec3(1, 0, 0)}, kStateHidden);
  // All three curves have the same point flagged, so only the state can explain why the hidden one
  // stays.
  for (CCurveObject* c : {a, b, hidden}) c->pickFlags[0] = 1;
  ObjectPtr owner(NewGroup(kBooleanUnion, {a, b, hidden}));
  Matrix4 move = kIdentityMatrix;
  move[13] = 3;
  owner->Transform(move, 0);
  EXPECT_FLOAT_EQ(a->points[0].y, 3);
  EXPECT_FLOAT_EQ(b->points[0].y, 3);
  EXPECT_FLOAT_EQ(hidden->points[0].y, 0);
  EXPECT_FLOAT_EQ(a->points[1].y, 0);
  EXPECT_FLOAT_EQ(static_cast<CGroupObject*>(owner.get())->placement[13], 0);  // whole 0 keeps the frame
}

TEST_F(GroupObjectTest, ChildRecordsThatGiveNoObjectAreSkipped) {
  // An unknown type code, then its bytes (no marker among them), then a curve.
  Bytes unknown;
  // None of these bytes is 0x3A (':') or 0x25 ('%'), so the next marker the reader can meet is the
  // one in front of the curve.
  unknown.I32(7).I32(0x01020304).I32(0x05060708);
  std::vector<uint8_t> bytes = GroupRecord(kBooleanUnion, {unknown.data, CurveRecord(4)});
  ObjectPtr loaded = LoadFromBytes(bytes);
  auto* group = static_cast<CGroupObject*>(loaded.get());
  EXPECT_EQ(group->state, 0);
  ASSERT_EQ(group->ChildCount(), 1);
  EXPECT_FLOAT_EQ(static_cast<CCurveObject*>(group->children)->points[0].x, 4);

  // An invalid child (a curve without points) is dropped; nothing left makes the group invalid.
  Bytes empty;
  empty.Head(kTypeCurve).I32(0).I32(0).I32(0).I32(0).I32(8).I16(0);
  ObjectPtr onlyInvalid = LoadFromBytes(GroupRecord(kBooleanUnion, {empty.data}));
  EXPECT_EQ(onlyInvalid->state, kStateInvalid);
  EXPECT_EQ(static_cast<CGroupObject*>(onlyInvalid.get())->ChildCount(), 0);
  ObjectPtr noChild = LoadFromBytes(GroupRecord(kBooleanIntersection, {}));
  EXPECT_EQ(noChild->state, kStateInvalid);

  // The end of the input ends the child list.
  std::vector<uint8_t> cut = GroupRecord(kBooleanUnion, {CurveRecord(1), CurveRecord(2)});
  // Takes off the closing '%', so the input stops right behind the second child, which must still
  // be kept.
  cut.pop_back();
  bool atEnd = false;
  ObjectPtr cutLoaded = LoadFromBytes(cut, &atEnd);
  EXPECT_EQ(static_cast<CGroupObject*>(cutLoaded.get())->ChildCount(), 2);
}

TEST_F(GroupObjectTest, ASubtractionBodyWithoutGeometryKeepsItsPlace) {
  // The body of a subtraction stays first even when its record is unusable, so that the first
  // subtractor does not turn into the body; with no solid to cut the subtraction is invalid.
  Bytes emptyBody;
  emptyBody.Head(kTypeCurve).I32(0).I32(0).I32(0).I32(0).I32(8).I16(0);
  Bytes emptyMarkedBody;
  emptyMarkedBody.Head(kTypeCurve, -98).I32(0).I32(0).I32(0).I32(0).I32(8).I16(0);
  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> children;
    bool groupValid;
    int childCount;
    bool bodyInvalid;
    float secondX;  // x of the first subtractor, when there is one
    int subtractorsShown;
  } cases[] = {
      {"invalid body", {emptyBody.data, CurveRecord(2), CurveRecord(3)}, false, 3, true, 2, 0},
      {"invalid marked body", {emptyMarkedBody.data, CurveRecord(2)}, false, 2, true, 2, 0},
      {"only an invalid body", {emptyBody.data}, false, 1, true, 0, 0},
      {"marked body", {CurveRecord(1, -98), CurveRecord(2)}, true, 2, false, 2, 1},
      {"plain body", {CurveRecord(1), CurveRecord(2)}, true, 2, false, 2, 0},
  };
  for (const Case& c : cases) {
    // In a union the same empty record is dropped, as the test above shows. If that happened here,
    // the first case would load two children and the curve at 2 would become the body, leaving 3
    // as the first subtractor's x.
    ObjectPtr loaded = LoadFromBytes(GroupRecord(kBooleanSubtraction, c.children));
    auto* group = static_cast<CGroupObject*>(loaded.get());
    EXPECT_EQ(group->state != kStateInvalid, c.groupValid) << c.what;
    ASSERT_EQ(group->ChildCount(), c.childCount) << c.what;
    EXPECT_EQ(group->children->state == kStateInvalid, c.bodyInvalid) << c.what;
    // The mark counts only on a usable body: -98 on the empty curve leaves the flag at 0, while on
    // a curve with a point it gives 1.
    EXPECT_EQ(group->subtractorsShown, c.subtractorsShown) << c.what;
    // A lone body has no next to read; the secondX of that case is a filler.
    if (c.childCount > 1) {
      EXPECT_FLOAT_EQ(static_cast<CCurveObject*>(group->children->next)->points[0].x, c.secondX) << c.what;
    }
  }
}

TEST_F(GroupObjectTest, KindsFromFilesOutsideTheThreeCombinationsGiveInvalidObjectsThatFreeTheirChildren) {
  struct Case {
    int16_t kind;
    bool valid;
    uint8_t kept;
  } cases[] = {
      {2, true, 2}, {3, true, 3}, {4, true, 4}, {0x0102, true, 2},  // only the low 8 bits count
      {0, false, 2}, {5, false, 2}, {10, false, 2}, {12, false, 2}, {14, false, 2}, {255, false, 2}, {-1, false, 2},
  };
  for (const Case& c : cases) {
    ObjectPtr loaded = LoadFromBytes(GroupRecord(c.kind, {CurveRecord(1), CurveRecord(2)}));
    auto* group = static_cast<CGroupObject*>(loaded.get());
    EXPECT_EQ(group->state != kStateInvalid, c.valid) << c.kind;
    // 0x0102 has the low byte 2 and so loads as a valid 2. A kind outside 2 to 4 is not kept but
    // replaced by 2, with the invalid state as the only trace of it.
    EXPECT_EQ(group->booleanKind, c.kept) << c.kind;
    // 12 is what a dissolved union holds in memory, as the next test shows. Taken over from a
    // file, it would make the group disown children that nothing else would free.
    EXPECT_FALSE(group->IsDissolved()) << c.kind;
    EXPECT_EQ(group->ChildCount(), 2) << c.kind;  // owned, so freed with the group (the leak checker sees it)
  }
}

TEST_F(GroupObjectTest, DestroyingADissolvedGroupLeavesItsChildrenAlive) {
  CCurveObject* a = NewCurve({Vec3(0, 0, 0)});
  CCurveObject* b = NewCurve({Vec3(1, 0, 0)});
  CGroupObject* group = NewGroup(kBooleanUnion, {a, b});
  // Dissolved: the children now belong to a list of their own (standing in for the object list).
  CSceneObject* list = group->children;
  group->booleanKind = kBooleanUnion + kBooleanDissolvedOffset;
  group->dissolvedCell = &list;
  group->dissolvedLast = b;
  ObjectPtr copy(group->Clone());  // a copy of a dissolved group owns no child either
  EXPECT_EQ(static_cast<CGroupObject*>(copy.get())->booleanKind, 12);
  EXPECT_EQ(static_cast<CGroupObject*>(copy.get())->dissolvedCell, &list);
  // The copy goes first and must leave the shared children alone; the checks after the group's
  // Destroy read them again.
  copy.reset();
  group->Destroy(1);
  EXPECT_EQ(list, a);
  EXPECT_EQ(a->next, b);
  EXPECT_FLOAT_EQ(b->points[0].x, 1);
  // Neither group frees the children any more, so they are destroyed one by one here.
  a->Destroy(1);
  b->Destroy(1);
}

TEST_F(GroupObjectTest, NestedBooleansWithBlocksAndJewelsSaveLoadAndSaveTheSameBytes) {
  CJewelObject* jewel = NewJewel(kGemRound, 0.75f, 0.75f, 0.75f);
  jewel->state = 1;
  CBlockObject* block = new CBlockObject();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{4};
  block->contourLevels = new int32_t[1]{3};
  block->contourPoints = new Vec3[4]{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)};
  block->thickness = 2;
  block->backEnd = kBlockEndFillet;
  block->edgeRadius = 0.25f;
  block->materialName = kMaterialGold;
  BuildGeometry(*block);
  CGroupObject* inner = NewGroup(kBooleanSubtraction, {block, jewel, NewCurve({Vec3(1, 2, 3)})});
  inner->subtractorsShown = 1;
  inner->layer = 3;
  CGroupObject* middle = NewGroup(kBooleanIntersection, {inner, NewCurve({Vec3(4, 5, 6), Vec3(7, 8, 9)}, 2)});
  CGroupObject* outer = NewGroup(kBooleanUnion, {middle, NewJewel(kGemPear, 0.5f, 0.375f, 0.5f)}, 1);
  outer->placement[12] = 9;
  ObjectPtr owner(outer);
  ExpectStableRecord(*outer);

  ObjectPtr loaded = LoadFromBytes(SaveToBytes(*outer));
  auto* top = static_cast<CGroupObject*>(loaded.get());
  ASSERT_EQ(top->ChildCount(), 2);
  auto* middleAgain = static_cast<CGroupObject*>(top->children);
  EXPECT_EQ(middleAgain->booleanKind, kBooleanIntersection);
  auto* innerAgain = static_cast<CGroupObject*>(middleAgain->children);
  EXPECT_EQ(innerAgain->subtractorsShown, 1);
  EXPECT_EQ(innerAgain->ChildCount(), 3);
  // The layer survives because inner is the first child of an intersection, not of a subtraction,
  // so its state word carries no mark.
  EXPECT_EQ(innerAgain->layer, 3);
  EXPECT_EQ(innerAgain->children->TypeCode(), kTypeBlock);
  EXPECT_NE(static_cast<CBlockObject*>(innerAgain->children)->sideSurfaces, nullptr);
}

std::vector<uint8_t> WriteDocument(CSceneObject* head) {
  MemoryRecordStream out;
  RecordStream* previous = SetCurrentStream(&out);
  WriteObjectList(head);
  // The earlier stream must be put back before returning, since out is a local and the current
  // stream would otherwise point to a dead object.
  SetCurrentStream(previous);
  return out.Bytes();
}

TEST_F(GroupObjectTest, DocumentsOfPlacedObjectsWriteBackTheSameBytes) {
  CBlockObject* block = new CBlockObject();
  block->contourCount = 1;
  block->contourSizes = new int32_t[1]{3};
  block->contourLevels = new int32_t[1]{0};
  block->contourPoints = new Vec3[3]{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
  block->frontEnd = kBlockEndChamfer;
  block->edgeRadius = 0.1f;
  block->thickness = 1;
  BuildGeometry(*block);
  CGroupObject* body = NewGroup(kBooleanUnion, {NewCurve({Vec3(1, 1, 1)}), NewJewel(kGemHeart, 0.538f, 0.564f, 0.538f)});
  CGroupObject* subtraction = NewGroup(kBooleanSubtraction, {body, NewCurve({Vec3(2, 2, 2)})}, 1);
  subtraction->subtractorsShown = 1;
  CJewelObject* jewel = NewJewel(kGemSquare, 0.8f, 0.8f, 0.8f);
  block->next = subtraction;
  subtraction->next = jewel;
  std::vector<uint8_t> first = WriteDocument(block);

  MemoryRecordStream in(first);
  RecordStream* previous = SetCurrentStream(&in);
  CSceneObject* head = nullptr;
  // Only the top level counts: block, subtraction and jewel. The union inside the subtraction and
  // its children belong to their groups.
  EXPECT_EQ(ReadObjectList(&head), 3);
  SetCurrentStream(previous);
  EXPECT_EQ(WriteDocument(head), first);
  // The cast gives both list heads one type, which the braced list needs. No ObjectPtr owns these
  // objects, so both lists are freed by hand.
  for (CSceneObject* list : {static_cast<CSceneObject*>(block), head}) {
    while (list) {
      // next is read before Destroy(1), because the object must not be touched afterwards.
      CSceneObject* following = list->next;
      list->Destroy(1);
      list = following;
    }
  }
}

TEST_F(GroupObjectTest, NestingIsBoundedAndDeepRecordsStopTheReader) {
  // Within the bound every level loads; past it the record is taken as damaged.
  for (int depth : {10, kMaxBooleanNesting, kMaxBooleanNesting + 1, 400}) {
    std::vector<uint8_t> bytes = CurveRecord(1);
    // Each pass wraps the bytes so far in one more union, so the curve ends up inside depth
    // groups.
    for (int i = 0; i < depth; ++i) bytes = GroupRecord(kBooleanUnion, {bytes});
    ObjectPtr loaded = LoadFromBytes(bytes);
    ASSERT_NE(loaded, nullptr);
    // Too deep a record still gives an object, not null; its outermost group is the one marked
    // invalid.
    EXPECT_EQ(loaded->state == kStateInvalid, depth > kMaxBooleanNesting) << depth;
    if (depth <= kMaxBooleanNesting) {
      EXPECT_EQ(SaveToBytes(*loaded), bytes) << depth;
    }
  }
  // The reader is ready for the next record afterwards.
  ObjectPtr after = LoadFromBytes(GroupRecord(kBooleanUnion, {CurveRecord(2)}));
  // Nothing from the refused deep records may linger and count against this shallow one.
  EXPECT_NE(after->state, kStateInvalid);
}

TEST_F(GroupObjectTest, CloneAndSwapCarryTheChildren) {
  CGroupObject* a = NewGroup(kBooleanSubtraction, {NewCurve({Vec3(1, 0, 0)}), NewCurve({Vec3(2, 0, 0)})});
  a->subtractorsShown = 1;
  ObjectPtr ownerA(a);
  ObjectPtr clone(a->Clone());
  auto* copy = static_cast<CGroupObject*>(clone.get());
  EXPECT_EQ(copy->ChildCount(), 2);
  // The clone has children of its own, yet saves to the same bytes, including the mark for shown
  // subtractors.
  EXPECT_NE(copy->children, a->children);
  EXPECT_EQ(SaveToBytes(*copy), SaveToBytes(*a));

  ObjectPtr ownerB(NewGroup(kBooleanUnion, {NewCurve({Vec3(3, 0, 0)})}));
  auto* b = static_cast<CGroupObject*>(ownerB.get());
  CSceneObject* childrenOfA = a->children;
  a->SwapContents(b);
  // The swap hands over the list itself without copying it. Each ObjectPtr keeps its group, so
  // ownerA now frees the curve that b was built with, and ownerB the two from a.
  EXPECT_EQ(b->children, childrenOfA);
  EXPECT_EQ(b->booleanKind, kBooleanSubtraction);
  EXPECT_EQ(b->subtractorsShown, 1);
  EXPECT_EQ(a->ChildCount(), 1);
}

}  // namespace
