/*
 * Returns null when the engine or the source is missing, otherwise the engine's handle.
 */
#include "objects/SoundEffect.h"

#include "app/Globals.h"

TISoundPtr PlayEffect(TISoundSource* source, bool startPaused) {
  if (!soundEngine || !source) return nullptr;
  return soundEngine->Play2DSource(source, false, startPaused, true, false);
}
