/*
 * Checks the meshes by their geometry, not against stored vertex lists. A table of Shape rows
 * feeds the MeshShape fixture, which builds the row's mesh, and two shared tests then check its
 * triangles and its extent. Two plain tests cover what is special to the cube and the sphere. A
 * new shape joins the shared checks by adding a row.
 */
#include "frontend/mesh_builder.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace sb {
namespace {

struct Shape {
  const char* name;
  MeshData (*build)();
  // A zero y also makes TrianglesWindOutward use up as the outward direction, since a flat shape's
  // centroids lie in its own plane.
  Vec3 halfExtent;  // of the bounding box
  bool flat;        // every corner of a triangle carries that triangle's own normal
};

class MeshShape : public testing::TestWithParam<Shape> {
 protected:
  MeshData mesh = GetParam().build();
};

// Back faces are culled, so a triangle wound the wrong way vanishes from the screen.
TEST_P(MeshShape, TrianglesWindOutward) {
  // Checked first, so that reading t + 1 and t + 2 below stays inside the index list.
  ASSERT_EQ(mesh.indices.size() % 3, 0u);
  ASSERT_FALSE(mesh.indices.empty());
  for (size_t t = 0; t < mesh.indices.size(); t += 3) {
    for (int k = 0; k < 3; ++k) ASSERT_LT(mesh.indices[t + k], mesh.vertices.size());
    const MeshVertex& a = mesh.vertices[mesh.indices[t]];
    const MeshVertex& b = mesh.vertices[mesh.indices[t + 1]];
    const MeshVertex& c = mesh.vertices[mesh.indices[t + 2]];
    Vec3 face = Vec3::Normalize(Vec3::Cross(b.position - a.position, c.position - a.position));
    ASSERT_GT(Vec3::Magnitude(face), 0.5f) << "degenerate triangle " << t / 3;
    Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
    // Each shape is centred on the origin, so outward is away from it (the quad's is up).
    Vec3 outward = GetParam().halfExtent.y == 0 ? Vec3::Up() : centroid;
    EXPECT_GT(Vec3::Dot(face, outward), 0.0f) << "triangle " << t / 3;
    for (const MeshVertex* v : {&a, &b, &c}) {
      // Both vectors have unit length, so the dot product is the cosine of their angle: 0.999
      // allows about 2.6 degrees for flat shading, 0.5 up to 60 degrees for smooth.
      EXPECT_GT(Vec3::Dot(v->normal, face), GetParam().flat ? 0.999f : 0.5f) << "triangle " << t / 3;
      EXPECT_NEAR(Vec3::Magnitude(v->normal), 1.0f, 1e-4f);
    }
  }
}

TEST_P(MeshShape, FillsItsDocumentedBox) {
  // The bounds start inside out, so the first vertex replaces both; a mesh without vertices would
  // keep them and fail.
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const MeshVertex& v : mesh.vertices) {
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
  }
  Vec3 h = GetParam().halfExtent;
  EXPECT_NEAR(lo.x, -h.x, 1e-4f);
  EXPECT_NEAR(hi.x, h.x, 1e-4f);
  EXPECT_NEAR(lo.y, -h.y, 1e-4f);
  EXPECT_NEAR(hi.y, h.y, 1e-4f);
  EXPECT_NEAR(lo.z, -h.z, 1e-4f);
  EXPECT_NEAR(hi.z, h.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, MeshShape,
                         testing::Values(Shape{"Cube", [] { return MeshBuilder::Cube(); }, {0.5f, 0.5f, 0.5f}, true},
                                         Shape{"Sphere", [] { return MeshBuilder::Sphere(); }, {0.5f, 0.5f, 0.5f},
                                               false},
                                         Shape{"Octahedron", [] { return MeshBuilder::Octahedron(); },
                                               {0.5f, 0.5f, 0.5f}, true},
                                         Shape{"Arrow", [] { return MeshBuilder::Arrow(); }, {0.5f, 0.5f, 0.5f}, true},
                                         Shape{"Quad", [] { return MeshBuilder::Quad(); }, {0.5f, 0, 0.5f}, true}),
                         [](const testing::TestParamInfo<Shape>& p) { return p.param.name; });

TEST(MeshBuilder, CubeHasSixFlatFaces) {
  MeshData cube = MeshBuilder::Cube();
  std::set<std::tuple<float, float, float>> normals;
  // The set merges equal normals, leaving one entry per direction; six faces of two triangles give
  // the 36 indices.
  for (const MeshVertex& v : cube.vertices) normals.insert({v.normal.x, v.normal.y, v.normal.z});
  EXPECT_EQ(normals.size(), 6u);
  EXPECT_EQ(cube.indices.size(), 36u);
}

TEST(MeshBuilder, SphereSurfaceIsRound) {
  for (const MeshVertex& v : MeshBuilder::Sphere().vertices) {
    EXPECT_NEAR(Vec3::Magnitude(v.position), 0.5f, 1e-4f);
    // At radius 0.5 a radial unit normal gives 0.5, so the limit of about 0.4985 allows some 4.4
    // degrees of tilt.
    EXPECT_GT(Vec3::Dot(v.normal, v.position), 0.499f * 0.999f);  // smooth: the normal points out radially
  }
}

}  // namespace
}  // namespace sb
