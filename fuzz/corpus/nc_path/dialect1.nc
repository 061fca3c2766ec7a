REM/ *** Micromaster CNC Program***
REM/
REM/TE,** Press Return **
REM/
CYCLE/STEP
CYCLE/AUTO
MOV/RAP,0,0,2,
MOV/FEED,0,0,-1,
MOV/FEED,2,0,-1,
MOV/FEED,2,0,2,
MOV/RAP,2,1,2,
MOV/FEED,2,1,-1,
MOV/FEED,0,1,-1,
MOV/FEED,0,1,2,
MOV/RAP,0.,0.,20.,
