#pragma once

// The now-loading label kept inside the program: a 193 x 21 RGBA PNG, drawn at build time
// from assets/images/nowloading.png.txt.
extern const unsigned char kNowLoadingPng[];
extern const unsigned int kNowLoadingPngSize;
