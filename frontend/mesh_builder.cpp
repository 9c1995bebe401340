/*
 * Builds unit-sized shapes around the origin as vertex and index arrays. The flat ones go through
 * AddFlatTriangle, which gives each triangle its own three vertices and settles its winding from a
 * rough outward direction, so callers may pass corners in either order. The sphere and the disc
 * share vertices between triangles and wind their own indices. Indices are 16-bit, so a mesh can
 * address at most 65536 vertices, which bounds the segment counts.
 */
#include "frontend/mesh_builder.h"
#include "engine/math.h"

#include <cmath>

namespace sb {
namespace {

// Adds a flat triangle, turned if needed so it faces along outward.
void AddFlatTriangle(MeshData& mesh, Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  // The normal comes from the corner order, so swapping b and c must also negate it. Only the sign
  // against outward matters: outward need not have unit length or be exactly perpendicular.
  Vec3 n = Vec3::Normalize(Vec3::Cross(b - a, c - a));
  if (Vec3::Dot(n, outward) < 0) {
    std::swap(b, c);
    n = -n;
  }
  auto base = static_cast<uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back({a, n});
  mesh.vertices.push_back({b, n});
  mesh.vertices.push_back({c, n});
  mesh.indices.insert(mesh.indices.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
}

// u and v are half edges, so the quad spans 2u by 2v. It is split along the p00 to p11 diagonal
// into two triangles with six vertices in all.
void AddFlatQuad(MeshData& mesh, Vec3 centre, Vec3 u, Vec3 v, Vec3 outward) {
  Vec3 p00 = centre - u - v, p10 = centre + u - v, p11 = centre + u + v, p01 = centre - u + v;
  AddFlatTriangle(mesh, p00, p10, p11, outward);
  AddFlatTriangle(mesh, p00, p11, p01, outward);
}

}  // namespace

MeshData MeshBuilder::Cube() {
  MeshData mesh;
  const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  for (int a = 0; a < 3; ++a) {
    // The other two axes span the face: for a = 1 (up) they are axes 2 and 0. Six faces of six
    // vertices make 36.
    Vec3 u = axes[(a + 1) % 3] * 0.5f, v = axes[(a + 2) % 3] * 0.5f;
    for (float side : {1.0f, -1.0f}) {
      Vec3 n = axes[a] * side;
      AddFlatQuad(mesh, n * 0.5f, u, v, n);
    }
  }
  return mesh;
}

MeshData MeshBuilder::Sphere(int slices, int stacks) {
  MeshData mesh;
  for (int i = 0; i <= stacks; ++i) {
    float polar = kPi * i / stacks;  // 0 at the top
    // The last column repeats the first one's positions at a full turn, so j + 1 needs no wrapping
    // below. The defaults give 17 rows of 25, 425 vertices.
    for (int j = 0; j <= slices; ++j) {
      float azimuth = 2 * kPi * j / slices;
      Vec3 n{std::sin(polar) * std::cos(azimuth), std::cos(polar), std::sin(polar) * std::sin(azimuth)};
      mesh.vertices.push_back({n * 0.5f, n});
    }
  }
  const int row = slices + 1;
  auto emit = [&](int a, int b, int c) {
    Vec3 pa = mesh.vertices[a].position, pb = mesh.vertices[b].position, pc = mesh.vertices[c].position;
    Vec3 cross = Vec3::Cross(pb - pa, pc - pa);
    if (Vec3::SqrMagnitude(cross) < 1e-12f) return;  // the collapsed triangles at the poles
    // The sphere is centred on the origin, so the sum of the corners points outward and shows
    // whether the winding must be turned.
    if (Vec3::Dot(cross, pa + pb + pc) < 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(),
                        {static_cast<uint16_t>(a), static_cast<uint16_t>(b), static_cast<uint16_t>(c)});
  };
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      // p0 and p1 are neighbours on one ring, p2 and p3 lie below them on the next. With 24
      // slices, i = 1 and j = 2 give 27, 28, 52 and 53.
      int p0 = i * row + j, p1 = p0 + 1, p2 = p0 + row, p3 = p2 + 1;
      emit(p0, p2, p3);
      emit(p0, p3, p1);
    }
  return mesh;
}

MeshData MeshBuilder::Octahedron() {
  MeshData mesh;
  const Vec3 top{0, 0.5f, 0}, bottom{0, -0.5f, 0};
  const Vec3 ring[4] = {{0.5f, 0, 0}, {0, 0, 0.5f}, {-0.5f, 0, 0}, {0, 0, -0.5f}};
  for (int i = 0; i < 4; ++i) {
    Vec3 a = ring[i], b = ring[(i + 1) % 4];
    // The corner sum points through the face's middle, away from the origin: the first top face
    // gives (0.5, 0.5, 0.5).
    AddFlatTriangle(mesh, top, a, b, top + a + b);
    AddFlatTriangle(mesh, bottom, a, b, bottom + a + b);
  }
  return mesh;
}

MeshData MeshBuilder::Arrow(int segments) {
  constexpr float kShaft = 0.2f, kHead = 0.5f, kNeck = -0.1f;  // radii and the head's base height
  MeshData mesh;
  const Vec3 tip{0, 0.5f, 0}, foot{0, -0.5f, 0};
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vec3 d0{std::cos(a0), 0, std::sin(a0)}, d1{std::cos(a1), 0, std::sin(a1)};
    // The direction halfway between the segment's two edges, used as outward for both the cone and
    // the shaft.
    const Vec3 side = Vec3::Normalize(d0 + d1);
    const Vec3 head0 = d0 * kHead + Vec3{0, kNeck, 0}, head1 = d1 * kHead + Vec3{0, kNeck, 0};
    const Vec3 neck0 = d0 * kShaft + Vec3{0, kNeck, 0}, neck1 = d1 * kShaft + Vec3{0, kNeck, 0};
    const Vec3 base0 = d0 * kShaft + foot, base1 = d1 * kShaft + foot;
    // Six triangles a segment, 18 vertices, so the default 12 segments make 216.
    AddFlatTriangle(mesh, tip, head0, head1, side + Vec3::Up());               // the cone
    AddFlatTriangle(mesh, head0, head1, neck1, -Vec3::Up());                   // under the head
    AddFlatTriangle(mesh, head0, neck1, neck0, -Vec3::Up());
    AddFlatTriangle(mesh, neck0, neck1, base1, side);                          // the shaft
    AddFlatTriangle(mesh, neck0, base1, base0, side);
    AddFlatTriangle(mesh, foot, base0, base1, -Vec3::Up());                    // its end
  }
  return mesh;
}

MeshData MeshBuilder::Disc(int segments) {
  MeshData mesh;
  mesh.vertices.push_back({Vec3::Zero(), Vec3::Up()});
  for (int i = 0; i < segments; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
    mesh.vertices.push_back({Vec3{std::cos(a), 0, std::sin(a)} * 0.5f, Vec3::Up()});
  }
  for (int i = 0; i < segments; ++i) {
    // Centre, next, this: counter to the angle, so the face points up.
    mesh.indices.push_back(0);
    // The modulo closes the fan: with 24 segments the last triangle is 0, 1, 24.
    mesh.indices.push_back(static_cast<uint16_t>(1 + (i + 1) % segments));
    mesh.indices.push_back(static_cast<uint16_t>(1 + i));
  }
  return mesh;
}

MeshData MeshBuilder::Quad() {
  MeshData mesh;
  AddFlatQuad(mesh, Vec3::Zero(), Vec3::Right() * 0.5f, Vec3::Forward() * 0.5f, Vec3::Up());
  return mesh;
}

}  // namespace sb
