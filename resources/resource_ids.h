// Numeric ids of the program's resources, shared by the resource scripts and C++ code.
// The resource compiler reads this file too: #define lines only.
#pragma once

// The application icon, stored once. (The loaders also look for an icon named "DEFAULT_ICON",
// which this program does not carry.)
#define IDI_PROGRAM_ICON 129

// The built-in ringtones (RCDATA), written into the settings folder at start-up.
#define IDR_RINGTONE_BELL 200
#define IDR_RINGTONE_VOICE 201
#define IDR_RINGTONE_PIANO1 202
#define IDR_RINGTONE_PIANO2 203

// Built-in images of the control library (RCDATA): PNG files, one GIF.
#define IDR_ARROW_DOWN_IMAGE 300
#define IDR_CHECK_TICK_IMAGE 301
#define IDR_ARROW_RIGHT_IMAGE 302
#define IDR_MENU_RADIO_IMAGE 303
#define IDR_MENU_CHECK_IMAGE 304
#define IDR_SCROLL_ARROW_IMAGE 305
#define IDR_PROGRESS_LIGHT_IMAGE1 306
#define IDR_PROGRESS_LIGHT_IMAGE2 307
#define IDR_PROGRESS_LIGHT_IMAGE3 308
#define IDR_CAPTION_BUTTONS_IMAGE0 309
#define IDR_CAPTION_BUTTONS_IMAGE1 310
#define IDR_SWITCH_OFF_LINE_IMAGE 311
// The sources of the two image strips the library cuts at start-up.
#define IDR_IMAGE_STRIP_A_SOURCE 312
#define IDR_IMAGE_STRIP_B_SOURCE 313
// The check box's box and tick pieces, cut by every check box.
#define IDR_CHECK_MARK_STRIP_IMAGE 314

// The window shadow's two pictures (RCDATA, PNG): black bands 5 and 10 pixels wide.
#define IDR_SHADOW_SMALL_IMAGE 330
#define IDR_SHADOW_LARGE_IMAGE 331

// The countdown window's pictures: its caption buttons and tab, the time fields' frame, the
// logo, the play and pause marks, and the toast's panel and icon.
#define IDR_COUNTDOWN_CAPTION_STRIP 400
#define IDR_COUNTDOWN_CAPTION_PANEL 401
#define IDR_TIME_FIELD_FRAME_IMAGE 402
#define IDR_COUNTDOWN_LOGO_IMAGE 403
#define IDR_PLAY_MARK_IMAGE 404
#define IDR_PAUSE_MARK_IMAGE 405
#define IDR_TOAST_BACKGROUND_IMAGE 406
#define IDR_TOAST_ICON_IMAGE 407

// The about box's contact buttons.
#define IDR_CONTACT_BUTTON_IMAGE 422
#define IDR_CONTACT_BUTTON_HOT_IMAGE 423
// The update window's background.
#define IDR_UPDATE_BACKGROUND_IMAGE 424

// The settings window's pictures: the close cross, plain and under the pointer (the about box
// and the update window wear them too), and the check boxes' tick strip.
#define IDR_CLOSE_CROSS_IMAGE 440
#define IDR_CLOSE_CROSS_HOT_IMAGE 441
#define IDR_SETTINGS_TICK_STRIP_IMAGE 442
