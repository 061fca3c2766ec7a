G90
G94
F100
M03
G00
 X0 Y0 Z2
G01
 Z-0.5
 X3
 Z2
G00
 X0 Y1
G01
 Z-0.5
 Z2
G00
 Y2
G01
 Z-0.5
 X3
 Z2
G00
 X0 Y0
G01
 Z-1
 X3
 Z2
G00
 Y1
G01
 Z-0.5
 X2.5
 Z2
G00
 X0
G01
 Z-1
 Z2
G00
 Y2
G01
 Z-1
 X3
 Z2
G00
 X0 Y0
G01
 Z-1.25
 X3
 Z2
G00
 Y0.5
G01
 Z-0.86
 X2.5 Z-0.75
 X2 Z-0.36
 X1.5 Z-0.25
 X1
 X0.5 Z-0.36
 X0 Z-1.25
 Z2
G00
 Y1
G01
 Z-1.25
 X0.5 Z-0.25
 X2
 X2.5 Z-0.75
 X3
 Z2
G00
 Y1.5
G01
 Z-0.86
 X2.5 Z-0.75
 X2 Z-0.36
 X1.5 Z-0.25
 X1
 X0.5 Z-0.36
 X0 Z-1.25
 Z2
G00
 Y2
G01
 Z-1.25
 X3
 Z2
M05
M00
M02
