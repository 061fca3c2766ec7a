/*
 * Compares one key or character message with the table's entries in order and returns the first
 * match's command, without sending it or changing the table.
 */
#include "platform/accelerators.h"

int AcceleratorTable::Match(const Message& msg) const {
  const bool shift = (msg.modifiers & kModShift) != 0;
  const bool ctrl = (msg.modifiers & kModControl) != 0;
  const bool alt = (msg.modifiers & kModAlt) != 0;
  const bool keyDown = msg.message == kMsgKeyDown || msg.message == kMsgSysKeyDown;
  const bool character = msg.message == kMsgChar || msg.message == kMsgSysChar;
  if (!keyDown && !character) return 0;
  for (const AccelEntry& e : entries_) {
    // 0 means no match to the caller, so an entry with that command is passed over.
    if (e.command == 0) continue;
    const bool wantShift = (e.flags & kAccelShift) != 0;
    const bool wantCtrl = (e.flags & kAccelControl) != 0;
    const bool wantAlt = (e.flags & kAccelAlt) != 0;
    if (e.flags & kAccelVirtualKey) {
      if (!keyDown || msg.wParam != e.key) continue;
      // Modifiers must be equal, not merely present: a Ctrl+S entry ignores Ctrl+Shift+S, which
      // leaves that free for an entry of its own.
      if (wantShift != shift || wantCtrl != ctrl || wantAlt != alt) continue;
      return e.command;
    }
    if (!character || msg.wParam != e.key) continue;
    if (wantAlt != (msg.message == kMsgSysChar)) continue;
    if (wantCtrl && !ctrl) continue;
    return e.command;
  }
  return 0;
}
