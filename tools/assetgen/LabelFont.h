// A 5 x 7 pixel font for the labels of the contact sheet: capitals, digits and a few signs.
#pragma once

/// The seven rows of a glyph, bit 4 the leftmost pixel; null for a character the font lacks.
const unsigned char* LabelGlyph(char c);
