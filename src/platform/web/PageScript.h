// The page script's functions the C++ side calls (library.js, linked with --js-library): the
// whole of what the backend asks of the page. Surfaces are numbers of the script's table;
// strings are UTF-8; a char* answered is the caller's to free.
#pragma once

#include <cstdint>

extern "C" {
// Drawing and text (drawing.js).
int plok_new_surface(int width, int height);
void plok_release_surface(int id);
void plok_resize_surface(int id, int width, int height);
void plok_fill(int id, int left, int top, int right, int bottom, int rgb);
void plok_text(int id, int x, int y, const char* font, const char* text, int length, int rgb, int left, int top,
               int right, int bottom, int box);
int plok_measure(const char* font, const char* text, int length);
int plok_line_height(const char* font);
void plok_blit(int target, int source, int x, int y);
int plok_pixel(int id, int x, int y);
int plok_load_face(const char* font, const char* text);  // sleeps until the face is there or cannot be
int plok_face_draws(const char* family, int px, int character);
char* plok_data_url(const std::uint8_t* bytes, int length, const char* type);

// The form, its layout and the presses on it (input.js).
int plok_open_form_canvas(const char* name, const char* caption, int width, int height);
double plok_display_scale();
int plok_scale_changed();
void plok_set_cursor(int id, const char* url, int hotX, int hotY);
int plok_take_event(int* event);  // button, x, y
int plok_events_waiting();
int plok_sleep_or_press(unsigned ms);  // sleeps until ms have passed (0) or a press comes (1)
void plok_show_form();
void plok_show_error(const char* message);

// Sound (sound.js).
void plok_start_audio();
void plok_keep_tone(const char* name, const std::int16_t* samples, int count, int rate);
int plok_play(const char* name, int noStop);
void plok_stop_sound();
int plok_audio_running();

// The page's translation (start.js's Tr).
char* plok_translate(const char* message);
}
