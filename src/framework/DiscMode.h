#pragma once
// Disc mode: the program runs from a disc, so local picture locations are taken from the
// program's own drive. Set once from the command line and never cleared.

bool IsDiscMode();
void SetDiscMode();
