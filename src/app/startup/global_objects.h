#pragma once

// Creates every long-lived object of the program, in the order of the one list.
void CreateGlobalObjects();
// Destroys them in the same order (creation order, not its reverse).
void DestroyGlobalObjects();
