// Commands and their update state: command maps of handlers and update handlers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/messages.h"

// The framework's classes, named here for every part of the framework before they are defined.
class Application;
class Backend;
class ChildFrame;
class DocTemplate;
class Document;
class MainFrame;
class View;
class Window;

// Commands and their update state.

// What an update handler sets for one command (a menu item or a toolbar button).
class CommandUI {
 public:
  explicit CommandUI(int id) : id_(id) {}
  int Id() const { return id_; }
  void SetCheck(bool checked) {
    checked_ = checked;
    handled_ = true;
  }
  void Enable(bool enabled) {
    enabled_ = enabled;
    enableSet_ = true;
    handled_ = true;
  }
  bool Checked() const { return checked_; }
  bool Enabled() const { return enabled_; }
  bool EnableWasSet() const { return enableSet_; }
  bool Handled() const { return handled_; }

 private:
  int id_;
  bool checked_ = false;
  bool enabled_ = true;
  bool enableSet_ = false;
  bool handled_ = false;
};

// An object with a command map: command ids to handlers and update handlers.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  void MapCommand(int id, std::function<void()> handler);
  void MapCommandRange(int first, int last, std::function<void(int)> handler);
  void MapUpdate(int id, std::function<void(CommandUI&)> handler);
  void MapUpdateRange(int first, int last, std::function<void(CommandUI&)> handler);

  // This object alone: runs the handler of the id; false when the map has none.
  virtual bool OnCmdMsg(int id);
  // Runs the update handler of the id; false when the map has none.
  virtual bool OnUpdateCmdMsg(CommandUI& ui);
  // True when this object has a command handler for the id.
  virtual bool HasCommand(int id) const;

 private:
  struct Range {
    int first;
    int last;
    std::function<void(int)> handler;
  };
  struct UpdateRange {
    int first;
    int last;
    std::function<void(CommandUI&)> handler;
  };
  std::map<int, std::function<void()>> commands_;
  std::vector<Range> ranges_;
  std::map<int, std::function<void(CommandUI&)>> updates_;
  std::vector<UpdateRange> updateRanges_;
};
