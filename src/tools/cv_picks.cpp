#include "tools/cv_picks.h"

#include "model/group_object.h"
#include "model/scene_model.h"
#include "model/scene_object.h"
#include "tools/current_view.h"

void ClearCvPicks(CSceneObject* object, int record, int keep) {
  if (object == nullptr) return;
  if (object->TypeCode() == kTypeGroup) {
    auto* group = static_cast<CGroupObject*>(object);
    for (CSceneObject* child = group->children; child != nullptr; child = child->next) {
      if (child->state < kStateHidden) ClearCvPicks(child, record, keep);
      if (group->OnlyBodyShown()) break;
    }
    return;
  }
  if (object->Kind() != kKindPointList) return;
  auto* points = static_cast<CPointListObject*>(object);
  if (points->cvsHidden) return;
  if (record && g_currentCamera) RecordUndo(object, kUndoPickCopy);
  if (!record && keep) return;
  for (int32_t& flag : points->pickFlags) flag = 0;
}
