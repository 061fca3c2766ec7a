REM/ *** Micromaster CNC Program***
REM/
REM/TE,** Press Return **
REM/
CYCLE/STEP
CYCLE/AUTO
MOV/RAP,-2,1,2,
MOV/FEED,-2,1,-0.163,
MOV/FEED,-1.5,1,-0.5,
MOV/FEED,-1,1,-0.5,
MOV/FEED,-1,1,2,
MOV/RAP,-2,1,2,
MOV/FEED,-2,1,-0.413,
MOV/FEED,-1.5,1,-0.75,
MOV/FEED,-1,1,-0.75,
MOV/FEED,-1,1,2,
MOV/RAP,0.,0.,20.,
