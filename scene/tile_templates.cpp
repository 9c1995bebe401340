#include "scene/tile_templates.h"

#include "gameplay/diamon_movement.h"
#include "gameplay/particle_script.h"
#include "gameplay/point_of_intrest.h"
#include "gameplay/tile_script.h"
#include "scene/world_geometry.h"
#include "engine/collider.h"
#include "engine/game_object.h"
#include "engine/material.h"
#include "engine/math.h"
#include "engine/mesh_renderer.h"
#include "engine/particle_system.h"
#include "engine/rigidbody.h"
#include "engine/scene.h"
#include "engine/transform.h"

namespace sb::templates {

using namespace geometry;

Color DiamondColor() { return Color::FromBytes(80, 220, 255, 255); }
Color SpeedUpColor() { return Color::FromBytes(255, 196, 0, 255); }
Color SlowDownColor() { return Color::FromBytes(60, 120, 255, 255); }

namespace {

void Block(Scene& s, GameObject* root, Vec3 size, MaterialPtr material) {
  GameObject* tile = s.CreateObject("Tile", &root->transform);
  GameObject* mesh = s.CreateObject("Mesh", &tile->transform);
  mesh->transform.localPosition = {0, -size.y / 2, 0};
  mesh->transform.localScale = size;
  auto* renderer = mesh->AddComponent<MeshRenderer>();
  renderer->shape = MeshShape::Cube;
  renderer->material = std::move(material);
  GameObject* left = s.CreateObject("LeftAttachPoint", &tile->transform);
  left->transform.localPosition = {-(size.x + kTileSize) / 2, 0, 0};
  GameObject* top = s.CreateObject("TopAttachPoint", &tile->transform);
  top->transform.localPosition = {0, 0, (size.z + kTileSize) / 2};
}

void Bodies(GameObject* root, Vec3 size) {
  root->tag = "Tile";
  auto* solid = root->AddComponent<BoxCollider>();
  solid->center = {0, -size.y / 2, 0};
  solid->size = size;
  // Only the ball's passing matters to a tile's volume and a diamond: a falling tile enters none.
  solid->entersTriggers = false;
  // The volume the ball runs through: the tile's footprint, from its top up past the ball.
  auto* volume = root->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->center = {0, kBallRadius * 2, 0};
  volume->size = {size.x, kBallRadius * 4, size.z};
  auto* body = root->AddComponent<Rigidbody>();
  body->isKinematic = true;
}

void Diamond(Scene& s, GameObject* root, const char* kind, Color color, MeshShape shape) {
  GameObject* d = s.CreateObject(kind, &root->transform);
  d->tag = kind;
  d->transform.localPosition = {0, kDiamondHeight, 0};
  // Its own z axis points up, so the spin about z turns it about the vertical.
  d->transform.localRotation = Quat::Euler(-90, 0, 0);
  d->transform.localScale = Vec3::One() * 1.6f;
  auto* renderer = d->AddComponent<MeshRenderer>();
  renderer->shape = shape;
  renderer->material = MakeMaterial(color);
  auto* volume = d->AddComponent<BoxCollider>();
  volume->isTrigger = true;
  volume->size = {1.25f, 1.25f, 1.25f};  // 2 units across at the diamond's scale
  d->AddComponent<PointOfIntrest>();
  d->AddComponent<DiamonMovement>();
  d->SetActive(false);
}

void Decorations(Scene& s, GameObject* root) {
  // Told apart by shape as well as colour: a gem, an arrow up (faster), an arrow down (slower).
  Diamond(s, root, "Diamond", DiamondColor(), MeshShape::Diamond);
  Diamond(s, root, "DiamondSUp", SpeedUpColor(), MeshShape::ArrowUp);
  Diamond(s, root, "DiamondSSlow", SlowDownColor(), MeshShape::ArrowDown);
  GameObject* shadow = s.CreateObject("BlobShadowProjector", &root->transform);
  shadow->transform.localPosition = {0, 0.02f, 0};
  auto* projector = shadow->AddComponent<ShadowProjector>();
  projector->radius = 0.7f;
  projector->opacity = 0.22f;
  shadow->SetActive(false);
  GameObject* text = s.CreateObject("AddScoreText", &root->transform);
  text->transform.localPosition = {0, kPickupTextHeight - kTileTop, 0};
  auto* mesh = text->AddComponent<TextMesh>();
  mesh->text = "+3";
  mesh->characterSize = 2.2f;  // read at a glance at full speed
  mesh->material = MakeMaterial(Color::FromBytes(230, 0, 255, 255));
  text->SetActive(false);
}

}  // namespace

Template Tile(const char* cloneName, MaterialPtr tileMaterial) {
  return [cloneName, tileMaterial](Scene& s) {
    GameObject* root = s.CreateObject(cloneName);
    root->transform.localPosition = {0, kTileTop, -1000};  // parked out of sight until placed
    Vec3 size{kTileSize, kTileHeight, kTileSize};
    Block(s, root, size, tileMaterial);
    Decorations(s, root);
    Bodies(root, size);
    root->AddComponent<TileScript>();
    return root;
  };
}

GameObject* StartPlatform(Scene& s, MaterialPtr tileMaterial) {
  GameObject* root = s.CreateObject("CurrentTile");
  // The ball starts on the platform's far row (+z), in its middle column, and the path leaves
  // from that row and column: a turn from the platform comes at the same distance from the
  // path's edge as a turn from any tile, so the tutorial sees both alike.
  float farRow = (kPlatformSize - kTileSize) / 2;
  root->transform.localPosition = {0, kTileTop, -farRow};
  Vec3 size{kPlatformSize, kTileHeight, kPlatformSize};
  Block(s, root, size, std::move(tileMaterial));
  Transform& left = root->Find("Tile/LeftAttachPoint")->transform;
  left.localPosition = Vec3{left.localPosition.get().x, left.localPosition.get().y, farRow};
  Transform& top = root->Find("Tile/TopAttachPoint")->transform;
  top.localPosition = Vec3{top.localPosition.get().x, top.localPosition.get().y, farRow + kTileSize};
  Bodies(root, size);
  root->AddComponent<TileScript>();
  return root;
}

Template DiamondBreak(Color color) {
  return [color](Scene& s) {
    GameObject* root = s.CreateObject("DiamondBreak(Clone)");
    auto* particles = root->AddComponent<ParticleSystem>();
    particles->startColor = color;
    particles->duration = 0.7f;
    root->AddComponent<ParticleScript>();
    return root;
  };
}

}  // namespace sb::templates
