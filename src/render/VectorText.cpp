/*
 * Draws stroke lettering by handing each stroke that the header's walkers place straight to
 * DrawLine, so the lines take the caller's current drawing state.
 */
#include "render/VectorText.h"

#include "platform/graphics/Graphics.h"

void DrawVectorText(std::string_view text, float x, float y, float scaleX, float scaleY) {
  ForEachTextStroke(text, x, y, scaleX, scaleY, DrawLine);
}

void DrawVectorGlyph(int index, float x, float y, float scaleX, float scaleY) {
  ForEachGlyphStroke(index, x, y, scaleX, scaleY, DrawLine);
}
