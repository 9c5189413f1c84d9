/*
 * The destructor hands the texture and its display's generation to ReleaseImageTexture.
 */
#include "platform/graphics/GLImage.h"

TGLImage::~TGLImage() { ReleaseImageTexture(texture, generation); }
