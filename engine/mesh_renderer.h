#pragma once
// Draws a simple mesh at its object's placement in its material's colour.
#include <string>

#include "engine/component.h"
#include "engine/material.h"

namespace sb {

// The arrows mark pickups by shape as well as colour: up and down read at a glance, colour or not.
enum class MeshShape { Cube, Sphere, Diamond, ArrowUp, ArrowDown, Quad };

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Cube;
  MaterialPtr material;
};

// A flat dark disc under a floating object.
class ShadowProjector : public Component {
 public:
  float radius = 1.2f;
  float opacity = 0.35f;
};

// A text floating in the world (the pickup text), drawn facing the camera.
class TextMesh : public Component {
 public:
  std::string text;
  float characterSize = 1.6f;
  MaterialPtr material;
};

}  // namespace sb
