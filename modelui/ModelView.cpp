/*
 * Orbit camera and depth-sorted drawing for textured meshes. setupCameraFor builds a
 * glFrustum-style projection and a gluLookAt-style modelview from the camera fields, then projects
 * every vertex into screen space and gives each triangle a depth. buildDrawList sorts on those
 * depths and relinks the triangles. draw issues the GL calls along that list. The drag handlers
 * change only the current values, so commitDrag must run at the end of a drag.
 */
#include "modelui/ModelView.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "core/Matrix.h"
#include "toolkit/WindowSystem.h"

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Column-major product out = a x b.
void Multiply(const double a[16], const double b[16], double out[16]) {
  // Element (row r, column c) is stored at 4c + r.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
      out[4 * c + r] = sum;
    }
}

void Normalize(double v[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // A zero vector is left as it is; with distance 0 the eye equals the target, and LookAt stays
  // finite.
  if (len == 0) return;
  for (int k = 0; k < 3; ++k) v[k] /= len;
}

void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The matrix glFrustum multiplies by, column-major.
void Frustum(double l, double r, double b, double t, double n, double f, double out[16]) {
  for (int i = 0; i < 16; ++i) out[i] = 0;
  out[0] = 2 * n / (r - l);
  out[5] = 2 * n / (t - b);
  out[8] = (r + l) / (r - l);
  out[9] = (t + b) / (t - b);
  out[10] = -(f + n) / (f - n);
  out[11] = -1;
  out[14] = -2 * f * n / (f - n);
}

// The matrix gluLookAt multiplies by, column-major.
void LookAt(const double eye[3], const double centre[3], const double upIn[3], double out[16]) {
  double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
  Normalize(f);
  double s[3], u[3];
  Cross(f, upIn, s);
  Normalize(s);
  Cross(s, f, u);
  for (int i = 0; i < 16; ++i) out[i] = 0;
  for (int k = 0; k < 3; ++k) {
    out[4 * k + 0] = s[k];
    out[4 * k + 1] = u[k];
    out[4 * k + 2] = -f[k];
  }
  out[15] = 1;
  // The translation is minus the rotated eye: each row of the rotation dotted with the eye
  // position.
  for (int r = 0; r < 3; ++r) out[12 + r] = -(out[r] * eye[0] + out[4 + r] * eye[1] + out[8 + r] * eye[2]);
}

// gluProject: false (outputs untouched) when the point has w = 0.
bool Project(const float p[3], const double m[16], const int vp[4], float out[3]) {
  double v[4];
  for (int r = 0; r < 4; ++r) v[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
  // On w = 0 the caller keeps the vertex's previous screen position.
  if (v[3] == 0) return false;
  for (int r = 0; r < 3; ++r) v[r] /= v[3];
  // Example: NDC x 0 in a viewport (0,0,400,400) gives screen x 200.
  out[0] = static_cast<float>(vp[0] + vp[2] * (v[0] + 1) / 2);
  out[1] = static_cast<float>(vp[1] + vp[3] * (v[1] + 1) / 2);
  out[2] = static_cast<float>((v[2] + 1) / 2);
  return true;
}

bool CornerValid(const MeshTriangle& t, const TexturedMesh& mesh, int corner) {
  // Rejects negative indices as well as those past the vertex array.
  const int32_t i = t.corners[corner].vertexIndex;
  return i >= 0 && static_cast<uint32_t>(i) < mesh.vertices.length;
}

// A triangle's texture; null when it has none.
const MeshTexture* TextureOf(const MeshTriangle& t) {
  if (!t.owner || t.textureIndex < 0) return nullptr;
  const auto& textures = t.owner->textures;
  if (static_cast<size_t>(t.textureIndex) >= textures.size()) return nullptr;
  return textures[t.textureIndex].get();
}

}  // namespace

ModelView::ModelView(Window* ownerWindow)
    : owner(ownerWindow), target(), baseTarget(), yaw(0), pitch(0), roll(0), baseYaw(0), basePitch(0),
      baseRoll(0), distance(5000), baseDistance(5000), nearPlane(1), farPlane(256), fieldOfView(45),
      eyeOffset(), up(), right(), firstDrawn(nullptr), lastDrawn(nullptr), drawCount(0), viewport_(),
      projection_(), modelview_() {}

ModelView::~ModelView() { meshes.free(); }

bool ModelView::addMesh(TexturedMesh* mesh) { return meshes.append(mesh); }

GLTexture& ModelView::glTexture(const MeshTexture* texture) {
  // operator[] inserts an empty slot for a new key, and the GLTexture is made only once per key.
  std::unique_ptr<GLTexture>& gl = glTextures_[texture];
  if (!gl) gl = std::make_unique<GLTexture>();
  return *gl;
}

uint32_t ModelView::textureName(const MeshTexture* texture) const {
  if (!texture) return 0;
  const auto found = glTextures_.find(texture);
  // find adds nothing for unknown textures. A GLTexture whose creation failed reports its id here,
  // and uploadTextures retries while that is 0.
  return found == glTextures_.end() ? 0 : found->second->id;
}

void ModelView::setRotation(float y, float p, float r) {
  yaw = baseYaw = y;
  pitch = basePitch = p;
  roll = baseRoll = r;
}

void ModelView::setTarget(float x, float y, float z) {
  target[0] = baseTarget[0] = x;
  target[1] = baseTarget[1] = y;
  target[2] = baseTarget[2] = z;
}

void ModelView::setDistance(float d) { distance = baseDistance = d; }

void ModelView::pan(float dx, float dy) {
  // Moves along right and up as the last setupCamera left them. Example: dx 128 and dy 0 move the
  // target one unit against right.
  for (int k = 0; k < 3; ++k) target[k] = baseTarget[k] + (-dx * right[k] + dy * up[k]) / 128.0f;
}

void ModelView::rotate(float dx, float dy) {
  // Example: dx 64 turns the yaw back by a quarter turn, a quarter of 2π.
  yaw = baseYaw - dx * kTwoPi / 256.0f;
  pitch = basePitch + dy * kTwoPi / 256.0f;
}

void ModelView::zoom(float dx, float) {
  // dx 32 doubles the distance, and dx -32 halves it.
  distance = baseDistance * std::exp2(dx / 32.0f);
  nearPlane = 1.0f;
  // Example: a distance of 40000 puts the far plane at 80000; below 32767.5 it stays at 65535.
  farPlane = std::fmax(2.0f * distance, 65535.0f);
}

// Without this, the next drag would start again from the old base values and jump back.
void ModelView::commitDrag() {
  for (int k = 0; k < 3; ++k) baseTarget[k] = target[k];
  baseYaw = yaw;
  basePitch = pitch;
  baseRoll = roll;
  baseDistance = distance;
}

void ModelView::setupCameraFor(const int vp[4], int screenHeight) {
  for (int k = 0; k < 4; ++k) viewport_[k] = vp[k];
  double proj[16];
  // With a 45 degree field and near plane 1, top is tan(22.5°), about 0.414; a 400 x 200 viewport
  // then gives rightEdge about 0.828.
  const double top = std::tan(fieldOfView / 2.0 * M_PI / 180.0) * nearPlane;
  const double rightEdge = top * vp[2] / (vp[3] > 0 ? vp[3] : 1);
  if (rightEdge > 0 && top > 0 && farPlane != nearPlane) {
    Frustum(-rightEdge, rightEdge, -top, top, nearPlane, farPlane, proj);
  } else {  // an empty viewport: nothing can be seen, keep the arithmetic finite
    // The identity matrix, with ones at indices 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i) proj[i] = i % 5 == 0 ? 1 : 0;
  }

  Matrix4 r;
  r.setIdentity();
  r.rotate(yaw, pitch, roll);
  Vector3 v{0, 0, -distance}, out;
  // The eye sits distance units along the rotated -z axis from the target; up and right are the
  // rotated unit axes that pan uses.
  r.transformPoint(&out, &v);
  eyeOffset[0] = out.x, eyeOffset[1] = out.y, eyeOffset[2] = out.z;
  v = Vector3{0, 1, 0};
  r.transformPoint(&out, &v);
  up[0] = out.x, up[1] = out.y, up[2] = out.z;
  v = Vector3{1, 0, 0};
  r.transformPoint(&out, &v);
  right[0] = out.x, right[1] = out.y, right[2] = out.z;

  const double eye[3] = {target[0] + eyeOffset[0], target[1] + eyeOffset[1], target[2] + eyeOffset[2]};
  const double centre[3] = {target[0], target[1], target[2]};
  const double upD[3] = {up[0], up[1], up[2]};
  double look[16];
  LookAt(eye, centre, upD, look);

  for (int i = 0; i < 16; ++i) {
    projection_[i] = static_cast<float>(proj[i]);
    modelview_[i] = static_cast<float>(look[i]);
  }
  // Project with the float matrices GL holds, as a read-back would.
  double p[16], m[16], both[16];
  // Projecting with the float-rounded values makes screen positions match what GL itself computes.
  for (int i = 0; i < 16; ++i) p[i] = projection_[i], m[i] = modelview_[i];
  Multiply(p, m, both);

  for (TexturedMesh* mesh : meshes) {
    if (!mesh) continue;
    for (MeshVertex& vertex : mesh->vertices) {
      float s[3];
      if (!Project(vertex.position, both, vp, s)) continue;
      vertex.screen[0] = s[0];
      // GL counts y from the bottom; this counts it from the top of a screen screenHeight tall.
      vertex.screen[1] = static_cast<float>(screenHeight) - s[1];
      vertex.screen[2] = s[2];
    }
    for (MeshTriangle& t : mesh->triangles) {
      float depth = 0;
      bool any = false;
      for (int c = 0; c < 3; ++c) {
        if (!CornerValid(t, *mesh, c)) continue;
        const float d = mesh->vertices[t.corners[c].vertexIndex].screen[2];
        depth = any ? std::fmin(depth, d) : d;
        any = true;
      }
      // A triangle's depth is the smallest screen z of its valid corners, or 0 when none is valid.
      t.depth = depth;
    }
  }
}

void ModelView::setupCamera() {
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  const int v[4] = {vp[0], vp[1], vp[2], vp[3]};
  setupCameraFor(v, GetScreenSize().y);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(projection_);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixf(modelview_);
}

void ModelView::buildDrawList() {
  drawOrder_.clear();
  for (TexturedMesh* mesh : meshes) {
    if (!mesh) continue;
    for (MeshTriangle& t : mesh->triangles) drawOrder_.push_back(&t);
  }
  uint64_t comparisons = 0;
  // NaN is mapped to minus infinity so that the comparison stays a strict weak order and such
  // triangles sort last.
  const auto key = [](const MeshTriangle* t) { return std::isnan(t->depth) ? -INFINITY : t->depth; };
  std::stable_sort(drawOrder_.begin(), drawOrder_.end(), [&](const MeshTriangle* a, const MeshTriangle* b) {
    ++comparisons;
    return key(a) > key(b);
  });
  drawListComparisons = comparisons;
  // The list is rebuilt from scratch, so links left from the previous frame are overwritten.
  firstDrawn = lastDrawn = nullptr;
  for (MeshTriangle* t : drawOrder_) {
    t->drawPrev = lastDrawn;
    t->drawNext = nullptr;
    if (lastDrawn) lastDrawn->drawNext = t;
    else firstDrawn = t;
    lastDrawn = t;
  }
  drawCount = static_cast<uint32_t>(drawOrder_.size());
}

void ModelView::draw() {
  setupCamera();
  buildDrawList();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  // bound starts at 0 to match texturing being disabled just above.
  uint32_t bound = 0;
  // Consecutive triangles mostly share a texture: look its name up once.
  const MeshTexture* texture = nullptr;
  uint32_t name = 0;
  glBegin(GL_TRIANGLES);
  for (MeshTriangle* t = firstDrawn; t; t = t->drawNext) {
    const TexturedMesh* mesh = t->owner;
    // Triangles with no owner or an out-of-range corner stay in the list but are not drawn.
    if (!mesh || !CornerValid(*t, *mesh, 0) || !CornerValid(*t, *mesh, 1) || !CornerValid(*t, *mesh, 2)) continue;
    if (TextureOf(*t) != texture) {
      texture = TextureOf(*t);
      name = textureName(texture);
    }
    if (name != bound) {
      // GL forbids binding a texture between glBegin and glEnd, so the run is ended and restarted
      // around each change.
      glEnd();
      if (name) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, name);
      } else {
        glDisable(GL_TEXTURE_2D);
      }
      bound = name;
      glBegin(GL_TRIANGLES);
    }
    // The triangle's alpha blends it over what is already drawn behind it.
    glColor4ub(t->rgba[0], t->rgba[1], t->rgba[2], t->rgba[3]);
    for (const MeshCorner& c : t->corners) {
      glTexCoord2f(c.u, c.v);
      glVertex3fv(mesh->vertices[c.vertexIndex].position);
    }
  }
  glEnd();
  glDisable(GL_TEXTURE_2D);
}
