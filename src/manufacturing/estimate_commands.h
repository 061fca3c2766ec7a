// The jeweller's measurements: the Volume, Weight and Center of Gravity estimates, the ring-size
// chooser, the round-diamond size question of the jewel command, and the dialog of Extend to Solid.
#pragma once

#include <string>
#include <vector>

#include "kernel/vector_math.h"
#include "platform/dialog.h"

// The diameter the next circle is offered with (the Ring Size command sets it).
extern float g_circleDiameter;

// The result boxes of the estimates carry this caption.
inline constexpr char kEstimateCaption[] = "Orvanite";

// "Volume = v cubic mm"; empty when v is not above 0 (nothing is shown then).
std::string VolumeMessage(float volume);
// "Weight = w grams", or kilograms from 1000 grams on; empty when v is not above 0.
std::string WeightMessage(const std::string& specificGravityText, float volume);
std::string CenterOfGravityMessage(Vec3 centre);

// The materials of the Estimate list: "19.300  [Gold(24K)]" and so on.
std::vector<std::string> SpecificGravityItems();
// The specific gravities the Estimate Weight dialog takes.
inline constexpr double kMinSpecificGravity = 0.001;
inline constexpr double kMaxSpecificGravity = 1000.0;

class CEstimateDialog : public Dialog {
 public:
  CEstimateDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  std::string specificGravity = "19.3";
};

struct RingSize {
  const char* label;
  float diameter;  // inner diameter, millimetres
};
// 0 United Kingdom, 1 United States, 2 Europe.
const std::vector<RingSize>& RingSizeTable(int country);

class CRingSizeDialog : public Dialog {
 public:
  CRingSizeDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;
  int country = 0;
  int row = 0;

 private:
  void FillList();
};

// 6.5 mm times the cube root of the carat weight, to the nearest 0.01 mm; the value itself for mm.
float DiamondDiameter(float value, int unit);

class CDiamondSizeDialog : public Dialog {
 public:
  CDiamondSizeDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  float value = 1.0f;
  int unit = 0;  // 0 mm, 1 carat
};

class CExtendFacetDialog : public Dialog {
 public:
  CExtendFacetDialog();
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange& dx) override;
  bool OnNotify(const DialogEvent& event) override;
  Vec3 vector;
};

// The dialogs kept for the run (built on first use).
CEstimateDialog& EstimateDialog();
CRingSizeDialog& RingSizeDialog();
CDiamondSizeDialog& DiamondSizeDialog();
CExtendFacetDialog& ExtendFacetDialog();

void VolumeCommand();
void WeightCommand();
void CenterOfGravityCommand();
// Sets g_circleDiameter from the chosen row; false when nothing was chosen.
bool RingSizeCommand();
// 0 when the dialog was not ended with OK, else the stone's diameter in millimetres.
float AskDiamondDiameter();
void ExtendFacetCommand();

inline constexpr int kCmdExtendFacet = 9023;
inline constexpr int kCmdWeight = 9200;
inline constexpr int kCmdVolume = 9201;
inline constexpr int kCmdCenterOfGravity = 9202;
inline constexpr int kCmdRingSizeCommand = 9301;
