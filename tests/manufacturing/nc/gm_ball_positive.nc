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
 X0 Y2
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
 X0 Y1
G01
 Z-0.368
 Z2
G00
 X2.5
G01
 Z-0.5
 X3
 Z2
G00
 X0 Y2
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
 X0 Y0.5
G01
 Z-0.754
 X0.5 Z-0.328
 X2
 X2.5 Z-0.828
 X3
 Z2
G00
 X0 Y1
G01
 Z-0.618
 X0.5 Z-0.25
 X2
 X2.5 Z-0.75
 X3
 Z2
G00
 X0 Y1.5
G01
 Z-0.754
 X0.5 Z-0.328
 X2
 X2.5 Z-0.828
 X3
 Z2
G00
 X0 Y2
G01
 Z-1.25
 X3
 Z2
M05
M00
M02
