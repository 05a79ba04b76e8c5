#pragma once

// The program's version: the text the server's version is compared with and the about box
// shows, and the numbers of the version resource, which an update must carry. Change both.
#define PRODUCT_VERSION_TEXT "2.01"
#define PRODUCT_VERSION_NUMBERS 2, 1, 0, 0
