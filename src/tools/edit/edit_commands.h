// The Edit menu, the Pick menu's type entries and Curve > Restore removed curves: commands that act
// at once on the objects of the list. Every change of an object is preceded by its undo entry (a
// saved copy) in the current step, so one Undo takes a whole command back. The pick, hide and
// restore commands redraw every view, even when nothing changed; the flag commands never redraw.
#pragma once

// Delete (2000): the earlier deletions go one deletion further back and every picked object is
// deleted; with nothing picked the ageing is taken back and nothing is redrawn.
void DeletePicked();
// Undelete (2001): the objects of the last deletion come back picked, older deletions move one forward, and
// every view is redrawn.
void UndeleteCommand();
// Hide (2002), Unhide (2003), Swap hide (2004).
void HidePicked();
void UnhideAll();
void SwapHide();
// Hide CV and Show CV (2100, 2101): the picked objects with control points, and the members of
// picked Boolean objects at any depth.
void HideCvs();
void ShowCvs();
// Hide Jewel and Show Jewel (2200, 2201): jewels, also inside picked unions and subtraction bodies.
void HideJewels();
void ShowJewels();
// The flags of the picked objects (2202, 2203, 2300, 2301, 2400, 2401); no redraw.
void BeJewel();
void NotJewel();
void SetSuperSubtractor();
void ClearSuperSubtractor();
void SetDeformable();
void SetNonDeformable();
// Pick by type (3610 to 3617): shown, unpicked objects on editable layers become picked.
void SelectAllObjects();
void SelectCurves();
void SelectSurfaces();
void SelectBooleans();
void SelectBlocks();
void SelectJewels();
void SelectTLines();
void SelectFacetObjects();
// Restore removed curves (7200): every object a surface command consumed becomes picked again.
void RestoreRemovedCurves();
