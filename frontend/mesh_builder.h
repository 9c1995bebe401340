#pragma once
// The renderer's built-in shapes as plain vertex and index arrays (GL-free, so they can be checked).
// Triangles wind so that the cross product (b - a) x (c - a) points out of the shape.
#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace sb {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;
};

class MeshBuilder {
 public:
  // Side 1, centred on the origin; each face has its own vertices so it shades flat.
  static MeshData Cube();
  // Diameter 1, centred on the origin, smooth normals.
  static MeshData Sphere(int slices = 24, int stacks = 16);
  // Height 1 (tips at y = +-0.5) and width 1 (equator corners at +-0.5 on x and z), flat faces.
  static MeshData Octahedron();
  // An arrow pointing up +y: a cone head on a round shaft, height 1 and head width 1, flat faces,
  // so it reads as an arrow from every side as it spins about y.
  static MeshData Arrow(int segments = 12);
  // 1 x 1 in the xz plane, centred on the origin, facing +y.
  static MeshData Quad();
  // Diameter 1 in the xz plane, centred on the origin, facing +y: blob shadows.
  static MeshData Disc(int segments = 24);
};

}  // namespace sb
