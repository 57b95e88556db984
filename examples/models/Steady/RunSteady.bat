rem Runs the steady-state flow model
flowmodel.exe Steady.nam
pause
