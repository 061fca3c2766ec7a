// Count Round Jewel: a report of the round jewels of the design, grouped by material and diameter.
#pragma once

#include <string>

class CSceneObject;

// One counted jewel; a temporary list built by the count. The name is the jewel's material name
// (not owned; null for a jewel without one, which counts as the empty name).
struct JewelCountRecord {
  JewelCountRecord* next = nullptr;
  float diameter = 0.0f;
  const char* name = nullptr;
};

// The records of one object: a round jewel (gem index 0 or 6, equally long x and y axes to within
// step) gives one record with its diameter rounded to step; a Boolean object with descend gives the
// records of its children (of a subtraction only its body); anything else none. The caller owns the
// list (FreeJewelCountList).
JewelCountRecord* CollectRoundJewels(CSceneObject* object, float step, int descend);
// Sorts the list in *headCell by name (character codes), equal names by diameter ascending.
void SortJewelCountList(JewelCountRecord** headCell);
void FreeJewelCountList(JewelCountRecord* head);
// The report of a sorted list: a header line, then one line per run of equal name and diameter.
std::string BuildJewelCountReport(const JewelCountRecord* head);

// Counts the round jewels of the shown objects on visible layers and shows the report (or "No
// round jewel found!").
void CountRoundJewels(float step, int descend);
// Menu command Count Round Jewel.
void CountRoundJewelsCommand();

