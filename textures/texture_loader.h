#pragma once

#include <cstddef>
#include <vector>

#include "archive/archive.h"
#include "stage/display.h"
#include "textures/picture_decoder.h"
#include "textures/texture_library.h"
#include "textures/texture_list.h"

// Loads the pictures of the archive's list "textures.script" into the library one at a time, in
// the list's order, so that a frame can be drawn between any two. The archive is read on the
// caller's thread, a few pictures ahead, and those pictures are decoded on the other cores
// meanwhile; each is made a texture, on the caller's thread, at its turn.
class TextureLoader {
 public:
  // Reads the list; without one there is nothing to load.
  TextureLoader(Display& display, Archive& archive, TextureLibrary& library);

  bool Done() const { return next_ == list_.records.size(); }
  // Loads the next picture of the list: an entry for each record whose image the archive holds,
  // none for the others.
  void Step();
  // The share of the list's bytes walked so far: from 0 before the first picture up to where the
  // walk of the records ended.
  float Progress() const;

 private:
  // Reads the pictures of the records ahead of the next one and hands them to the decoder.
  void ReadAhead();

  Display& display_;
  Archive& archive_;
  TextureLibrary& library_;
  ByteBuffer script_;
  TextureList list_;
  PictureDecoder decoder_;
  std::vector<bool> inArchive_;  // of each record read so far
  std::size_t next_ = 0;
};
