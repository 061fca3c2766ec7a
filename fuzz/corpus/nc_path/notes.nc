(a comment X1)
X1 (X2)
XY2
Z1e99
X-.5e-3 Y+7
