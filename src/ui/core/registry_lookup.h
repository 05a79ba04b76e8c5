#pragma once

// Gives the drawing kit the registry's draw hooks, visual states and component rectangles,
// read from the records and from the elements that own them.
void InstallRegistryLookup();
