// Helpers of the DXF tests: the groups and entities of a written file, and ezdxf as the independent
// reader and fixture maker (tests/exchange/dxf_peer.py, run by the distribution's Python, which has
// the ezdxf module).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "support/test_paths.h"

struct DxfGroup {
  int code = 0;
  std::string value;
};

struct DxfEntity {
  std::string name;
  std::vector<DxfGroup> groups;  // the groups after the name, up to the next group 0

  // The value of the first group of the code, or "" without one.
  std::string Value(int code) const {
    for (const DxfGroup& g : groups)
      if (g.code == code) return g.value;
    return "";
  }
  double Number(int code) const { return std::atof(Value(code).c_str()); }
};

// The groups of a text with lines ending in "\r\n"; a line without its CR fails the test.
inline std::vector<DxfGroup> DxfGroups(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line does not end in CR LF at byte " << at;
      break;
    }
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "a bare line feed in " << line;
    lines.push_back(line);
    at = end + 2;
  }
  EXPECT_EQ(lines.size() % 2, 0u);
  std::vector<DxfGroup> groups;
  for (size_t i = 0; i + 1 < lines.size(); i += 2) groups.push_back({std::atoi(lines[i].c_str()), lines[i + 1]});
  return groups;
}

// The entities between the framing lines "0 SECTION 2 ENTITIES" and "0 ENDSEC 0 EOF".
inline std::vector<DxfEntity> DxfEntities(const std::string& text) {
  std::vector<DxfGroup> groups = DxfGroups(text);
  std::vector<DxfEntity> entities;
  if (groups.size() < 4) {
    ADD_FAILURE() << "no framing";
    return entities;
  }
  EXPECT_EQ(groups[0].value, "SECTION");
  EXPECT_EQ(groups[1].value, "ENTITIES");
  EXPECT_EQ(groups[groups.size() - 2].value, "ENDSEC");
  EXPECT_EQ(groups.back().value, "EOF");
  for (size_t i = 2; i + 2 < groups.size(); ++i) {
    if (groups[i].code == 0) entities.push_back({groups[i].value, {}});
    else if (!entities.empty()) entities.back().groups.push_back(groups[i]);
  }
  return entities;
}

// Runs dxf_peer.py with the arguments; its standard output, or "" (and a failure) when it fails.
inline std::string RunDxfPeer(const std::vector<std::string>& arguments) {
  std::vector<std::string> all = {testing_support::TestSourceDirectory() + "/exchange/dxf_peer.py"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::string output;
  const int status = RunProgram("/usr/bin/python3", all, &output);
  EXPECT_EQ(status, 0) << output;
  return status == 0 ? output : std::string();
}

// What `python3 -m ezdxf audit` says of a file.
inline std::string AuditWithEzdxf(const std::string& path) {
  std::string output;
  RunProgram("/usr/bin/python3", {"-m", "ezdxf", "audit", path}, &output);
  return output;
}
