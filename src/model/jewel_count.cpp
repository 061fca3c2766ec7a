/*
 * Counts round jewels by material name and diameter and shows the result as a table. Each shown
 * object on a visible layer yields a list of records, one per round jewel, and these are joined
 * into one list. Sorting must come before the report, which only merges neighbouring records.
 */
#include "model/jewel_count.h"

#include "app/layer_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/shell.h"
#include "app/ui_strings.h"
#include "model/gem_library.h"
#include "model/group_object.h"
#include "model/jewel_object.h"
#include "model/object_list.h"
#include "tools/kit/tool_services.h"

namespace {



float RowLength(const Matrix4& m, int row) {
  const float* r = m.m + 4 * row;
  return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// The length is a radius, so it is doubled and then rounded to the nearest step: 1.2537 with step
// 0.01 becomes 250.74 steps, then 251, giving 2.51. The step must not be 0.
float RoundToStep(float length, float step) {
  return static_cast<float>(std::floor(2.0f * length / step + 0.5f) * step);
}

const char* NameText(const char* name) { return name ? name : ""; }

// Names by character codes, equal names by diameter.
bool OutOfOrder(const JewelCountRecord& a, const JewelCountRecord& b) {
  int order = std::strcmp(NameText(a.name), NameText(b.name));
  if (order != 0) return order > 0;
  return a.diameter > b.diameter;
}

bool SameGroup(const JewelCountRecord& a, const JewelCountRecord& b) {
  // Exact comparison works because both diameters were rounded with the same step.
  return a.diameter == b.diameter && std::strcmp(NameText(a.name), NameText(b.name)) == 0;
}

// printf-style formatting into a string of any length.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  // The first call only measures; a negative result, an error, gives an empty text.
  int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

}  // namespace

// Returns a list the caller must free, or null when nothing counts. Inside a group the children's
// states and layers are not tested.
JewelCountRecord* CollectRoundJewels(CSceneObject* object, float step, int descend) {
  if (!object) return nullptr;
  if (CJewelObject* jewel = dynamic_cast<CJewelObject*>(object)) {
    if (jewel->gemIndex != kGemRound && jewel->gemIndex != kGemRoundAlternative) return nullptr;
    CSceneObject* cell = jewel;
    Matrix4 frame;
    GetGemFrame(&cell, frame);
    // Without a stone in the library the frame would be the identity and every jewel would count
    // as 2 across; the round stone spans 2 in its own frame, so the placement alone gives the size.
    if (!cell) frame = jewel->placement;
    float dx = RoundToStep(RowLength(frame, 0), step);
    float dy = RoundToStep(RowLength(frame, 1), step);
    // Sizes of 2.50 and 2.52 differ by more than a step of 0.01 and are left out. Written as a
    // negation, the test also rejects NaN.
    if (!(std::fabs(dx - dy) < step)) return nullptr;  // an oval stone
    JewelCountRecord* record = new JewelCountRecord();
    record->diameter = dx;
    // Only the pointer is taken, so the jewel must stay alive while the record is in use.
    record->name = jewel->materialName;
    return record;
  }
  CGroupObject* group = dynamic_cast<CGroupObject*>(object);
  // The children of a dissolved group stand in the object list themselves, so counting them here
  // would count them twice.
  if (!group || !descend || group->IsDissolved()) return nullptr;
  JewelCountRecord* head = nullptr;
  JewelCountRecord** tail = &head;
  for (CSceneObject* child = group->children; child; child = child->next) {
    *tail = CollectRoundJewels(child, step, descend);
    while (*tail) tail = &(*tail)->next;
    if (group->IsSubtraction()) break;  // only the body counts
  }
  return head;
}

// Relinks the records without copying them. Diameters 3, 1, 2 under one name become 1, 2, 3 in the
// first pass, and the second finds nothing to swap. Equal records are never swapped, which lets
// the passes end.
void SortJewelCountList(JewelCountRecord** headCell) {
  // Bubble passes, each ending where the previous one made its last swap.
  JewelCountRecord* end = nullptr;
  for (;;) {
    JewelCountRecord* lastSwap = nullptr;
    JewelCountRecord** cell = headCell;
    while (*cell && (*cell)->next && (*cell)->next != end) {
      JewelCountRecord* a = *cell;
      JewelCountRecord* b = a->next;
      if (OutOfOrder(*a, *b)) {
        a->next = b->next;
        b->next = a;
        *cell = b;
        lastSwap = a;  // everything from a on is in place after this pass
      }
      // After a swap this steps onto a again, so the larger record keeps moving towards the end.
      cell = &(*cell)->next;
    }
    if (!lastSwap) return;
    end = lastSwap;
  }
}

void FreeJewelCountList(JewelCountRecord* head) {
  while (head) {
    // The link must be read before the record is deleted.
    JewelCountRecord* following = head->next;
    delete head;
    head = following;
  }
}

std::string BuildJewelCountReport(const JewelCountRecord* head) {
  std::string jewel = GetUIString(31700);
  std::string diameter = GetUIString(30505);
  std::string number = GetUIString(32201);
  std::string report = Format("%s\t\t%s\t\t%s\n\n", jewel.c_str(), diameter.c_str(), number.c_str());
  for (const JewelCountRecord* record = head; record;) {
    int count = 0;
    const JewelCountRecord* run = record;
    // The first comparison is of a record with itself, so each run takes at least one. Diameters
    // 2.5, 2.5 and 3 under one name give two rows, with counts 2 and 1.
    while (record && SameGroup(*run, *record)) {
      ++count;
      record = record->next;
    }
    report += Format("%s\t\t%8.2f\t\t%3d\n", NameText(run->name), static_cast<double>(run->diameter), count);
  }
  return report;
}

void CountRoundJewels(float step, int descend) {
  JewelCountRecord* head = nullptr;
  JewelCountRecord** tail = &head;
  CSceneObject* cursor = nullptr;
  while (CSceneObject* object = NextObject(&cursor, -1, 0)) {
    if (!IsShownState(object->state) || !IsLayerVisible(object->layer)) continue;
    *tail = CollectRoundJewels(object, step, descend);
    while (*tail) tail = &(*tail)->next;
  }
  if (!head) {
    ShowMessage(GetUIString(33506), GetUIString(33500));
    return;
  }
  SortJewelCountList(&head);
  std::string report = BuildJewelCountReport(head);
  FreeJewelCountList(head);
  ShowMessage(report, GetUIString(33500));
}

void CountRoundJewelsCommand() {
  ReturnToPickTool();
  // The step of 0.01 matches the two decimals the report prints, so different groups of one name
  // do not show the same diameter.
  CountRoundJewels(0.01f, 1);
}
