#pragma once

// Creates every long-lived object of the program, in the order of the one list.
void CreateGlobalObjects();
// Destroys them in the same order (creation order, not its reverse).
void DestroyGlobalObjects();

// CreateGlobalObjects; the first step of the program.
void CreateAllGlobals();
// DestroyGlobalObjects; the shut-down routine of the orderly exit.
void DestroyAllGlobals();
