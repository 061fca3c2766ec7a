// The pick-callback tool: a command asks the user to click one object of given types and is called
// back with it. The static instance sits in the override slot over the running tool and goes after
// one pick; commands may also make their own as base tools (heap tools, which may stay for more
// picks), and a tool may derive from it and answer the pick in InvokeCallback.
#pragma once

#include <cstdint>

#include "tools/kit/interactive_tool.h"

class CSceneObject;
class CGroupObject;

using PickCallback = void (*)(CSceneObject* picked);

class CPickCallbackTool : public CInteractiveTool {
 public:
  // A base tool: made while a camera is current it replaces the base tool.
  explicit CPickCallbackTool(const ToolKey& key);
  // The static instance, built before start-up.
  explicit CPickCallbackTool(OverrideToolTag tag);

  int CommandId() override { return 0; }
  // Picks under the press: an object of type 1, or with type 2 set, an object of either type or the
  // child of type 2 under the point inside a Boolean object. The object found is highlighted.
  void OnLButtonDown(uint32_t flags, int x, int y) override;
  // Hands the picked object on: without `stay` the tool ends first (the override slot is cleared,
  // or Pick is posted when this is the base tool). Nothing is touched after the callback, which may
  // replace this tool.
  void OnLButtonUp(uint32_t flags, int x, int y) override;
  // Calls the callback with the picked object when a callback is set.
  virtual void InvokeCallback();

  // Start-up values: nothing picked, no filters, no callback.
  void Reset();

  CSceneObject* picked = nullptr;
  int32_t type1 = 0;  // the type that may be picked directly
  int32_t type2 = 0;  // a second type, picked also through Boolean objects; 0 none
  int32_t stay = 0;   // non-zero: the tool stays installed after a pick
  PickCallback callback = nullptr;
};

// Built once before start-up; the override slot only points at it.
extern CPickCallbackTool g_pickCallbackTool;
// The Boolean object through which the last pick went, or null.
extern CGroupObject* g_pickedThroughGroup;

// The static pick-callback tool takes the next pick for the callback.
void StartPickCallback(PickCallback callback, int type1, int type2);
