#pragma once

class Archive;
class Display;
class LayerTable;
class Music;
class RenderTargets;
class ShowBudget;
class TextureLibrary;

// What one show's commands and effects draw, play and read through, handed to every factory.
// The program and demo-capture build it (from the player's objects); a show built again on the
// same display gets a new one. Commands and effects keep references to the members they use,
// never to the struct. Every member is set for a show; a test of factories that use none of
// them may hand in an empty struct. The texture library sits in a layer above this one, hence
// the declarations without definitions.
struct ShowServices {
  Display* display = nullptr;
  RenderTargets* targets = nullptr;
  TextureLibrary* textures = nullptr;
  Music* music = nullptr;
  LayerTable* layers = nullptr;
  Archive* archive = nullptr;
  // What the show's load has used of its budget: set by the timeline for the factories it calls
  // (a Scroll charges its text to it), none for an effect made on its own.
  ShowBudget* budget = nullptr;
};
