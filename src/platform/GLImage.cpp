/*
 * Destroying an image hands its texture and display generation to ReleaseImageTexture.
 */
#include "platform/GLImage.h"

TGLImage::~TGLImage() { ReleaseImageTexture(texture, generation); }
