#pragma once

#include "windscreen/Picture.h"

namespace kestruneamp::fathomel
{
// The source of one of edition C's art files ("sea.webp"): the file's place is fixed now (the
// folder named by FATHOMEL_ART_DIR when it holds the file, else the edition's faces folder); each
// call reads the whole file and decodes it, and a file that is gone, no longer a regular file (a
// pipe would stall the reading thread) or unreadable by then, or too large to hold, gives the empty
// picture. No source is made for a file that is not a regular file. Nothing is kept between calls.
tallowby::PictureSource pictureSource (const char* fileName);
} // namespace kestruneamp::fathomel
