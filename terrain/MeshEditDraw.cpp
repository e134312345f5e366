// MeshEdit: drawing one frame. Projection and culling, then the enabled
// render passes chunk by chunk (terrain, highlight overlay, wireframe,
// triangle centres), the brush pick and outline, and the info text.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/VarnGL.h"
#include "terrain/DtexTag.h"
#include "terrain/MeshEdit.h"
#include "toolkit/Render.h"
#include "toolkit/WindowSystem.h"

// Indexed by a triangle's 4-bit terrain type in the terrain-type highlight.
const uint8_t kTerrainTypeColors[16][3] = {
    {32, 32, 255},   {32, 32, 186},   {32, 32, 144},   {32, 32, 102},  {192, 128, 128}, {255, 48, 48},
    {255, 255, 255}, {255, 255, 128}, {144, 144, 144}, {192, 160, 128}, {207, 207, 207}, {144, 184, 144},
    {255, 255, 255}, {255, 255, 255}, {32, 144, 32},   {32, 255, 32}};

namespace {

// Indexed by highlightMode; infoText maps values outside 0 to 2 to the first name.
const char* const kHighlightModeNames[3] = {"Texture Index", "Reflectivity", "Terrain Type"};

const char* OnOff(int on) { return on ? "ON" : "OFF"; }

void ActiveTexture(unsigned unit) {
  // Without that entry point the unit is left as it is; drawTerrainCells uses units only when
  // multitexturing is present.
  if (VarnGL_ActiveTexture) VarnGL_ActiveTexture(unit);
}

}  // namespace

// ---- pass set-ups --------------------------------------------------------------------------

// Texture unit 1 modulates the layer's colour by its detail texture, doubled so that a
// mid-grey texel leaves the colour as it is; the unit starts with no texture bound.
void MeshSetUpDetailCombine() {
  ActiveTexture(GL_TEXTURE1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
  // Example: a texel of 128/255, about 0.5, doubled gives about 1.0 and leaves the layer's colour
  // as it is.
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
  // Unit 1 stays off until a batch with a loaded slot texture enables and binds it.
  glDisable(GL_TEXTURE_2D);
}

void MeshSetupTerrainPass(int begin) {
  if (begin) {
    // Everything is pushed, so setup(0)'s pop restores blending, depth function and offsets.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the filled terrain back slightly, so lines and points drawn later over the same
    // triangles pass the depth test.
    glPolygonOffset(1, 1);
    // LEQUAL lets each layer draw over its base at the same depth.
    glDepthFunc(GL_LEQUAL);
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_BLEND);
    // Layer alphas blend through this; drawTerrainCells turns it off for opaque draws and restores
    // it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
  }
}

void MeshSetupHighlightPass(int begin) {
  if (begin) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  // White after the overlay, whose per-corner colours would otherwise stay current.
  glColor4ub(255, 255, 255, 255);
}

void MeshSetupWireframePass(int begin) {
  if (begin) {
    // The yellow outlines of painted triangles lie exactly on the red lines
    // drawn before them: they pass the depth test only with GL_LEQUAL, and
    // the highlight pass (which also sets it) may be off.
    glDepthFunc(GL_LEQUAL);
    glColor4ub(255, 0, 0, 255);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    // glBegin spans the whole chunk: drawWireframeCells only sends vertices and colours, which are
    // allowed between glBegin and glEnd.
    glBegin(GL_TRIANGLES);
  } else {
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4ub(255, 255, 255, 255);
  }
}

void MeshSetupPointPass(int begin) {
  if (begin) {
    glPointSize(2);
    // As with the wireframe, drawTriangleCentres only sends vertices inside this glBegin.
    glBegin(GL_POINTS);
  } else {
    glEnd();
  }
}

// ---- culling and waves -------------------------------------------------------------------------

void MeshEdit::cullChunks(const float rot[16]) {
  // The frustum test widens chunk bounds by the largest wave amplitude only while animating.
  CullChunks(model_.chunks(), frustum, camera, rot, animateMedia ? maxWaveAmplitude : 0.0f);
}

void MeshEdit::waveVertex(int column, int row, float position[3]) const {
  const TerrainMesh* mesh = model_.mesh();
  // Off, outside the mesh or on a dry corner, the position stays unchanged.
  if (!animateMedia || !mesh || column < 0 || row < 0 || column >= mesh->vertexColumns || row >= mesh->vertexRows)
    return;
  if (!(mesh->vertex(column, row).flags & TerrainFlags::kLiquidVertex)) return;
  // Example: column 2, row 1 at tick 1000 gives 754 + 211 + 500 = 1465; each axis adds sin(1465 *
  // frequency) * amplitude.
  const float phase = static_cast<float>(377 * column + 211 * row + (tickCount & 0xFFFF) / 2);
  for (int i = 0; i < 3; ++i) position[i] += std::sin(phase * waveFrequency[i]) * waveAmplitude[i];
}

// ---- passes ------------------------------------------------------------------------------------

CornerVertex CornerOf(const MeshEdit& editor, const MeshChunk& chunk, int c, int r) {
  CornerVertex out;
  out.column = c;
  out.row = r;
  out.position[0] = static_cast<float>(c);
  // c and r must lie in the chunk's 33 x 33 corners.
  out.position[1] = static_cast<float>(chunk.heights[r - chunk.row0][c - chunk.column0]);
  out.position[2] = static_cast<float>(r);
  // The wave is applied to the copy; the chunk's heights stay at rest.
  editor.waveVertex(c, r, out.position);
  out.u = ChunkTexCoord(c - chunk.column0);
  out.v = ChunkTexCoord(r - chunk.row0);
  return out;
}


MeshChunkBatches& MeshEdit::chunkBatches(const MeshChunk& chunk, int x1, int y1, bool detail) {
  // chunk.index must be below the number of drawings; drawTerrainCells checks it first.
  MeshChunkBatches& batches = chunkDrawings_[static_cast<size_t>(chunk.index)]->batches;
  SlotScale scales[kMeshEditSlots];
  // Scales are gathered every frame so that current notices an edited slot scale.
  for (int k = 0; k < kMeshEditSlots; ++k) scales[k] = SlotScale{slots[k].uScale, slots[k].vScale};
  if (!batches.current(chunk, detail, scales)) batches.build(chunk, *model_.mesh(), x1, y1, detail, scales);
  // While animating, liquid corners move every frame; once animation is off one more pass writes
  // the rest positions back, as waveVertex then leaves them unchanged.
  if (animateMedia || batches.wavesApplied) {
    for (const LiquidCorner& corner : batches.liquid) {
      float position[3] = {corner.rest[0], corner.rest[1], corner.rest[2]};
      waveVertex(corner.column, corner.row, position);
      float* target = corner.batch < 0 ? batches.grid[corner.vertex].position
                                       : batches.layers[static_cast<size_t>(corner.batch)].vertices[corner.vertex].position;
      std::copy(position, position + 3, target);
    }
    batches.wavesApplied = animateMedia != 0;
  }
  return batches;
}

void MeshEdit::drawTerrainCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  // Counts the visible cells for the info text before any draw.
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      if (IsCellVisible(chunk, c, r)) ++cellsRendered;
  if (static_cast<size_t>(chunk.index) >= chunkDrawings_.size()) return;
  const bool multitexture = VarnGL_ActiveTexture && VarnGL_MultiTexCoord2f && VarnGL_ClientActiveTexture;
  // Detail layers need all three multitexture entry points.
  const bool detail = showDetailTextures && model_.hasDetailMap() && multitexture;
  const MeshChunkBatches& batches = chunkBatches(chunk, x1, y1, detail);
  // A fully visible chunk draws whole arrays without filtering indices.
  const bool whole = chunk.visibility == 2;
  // Opaque draws (alpha 1 at every corner) leave the same pixels with or
  // without the pass's blending, and are cheaper for the rasteriser without.
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  auto blend = [&](bool on) {
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
  };
  blend(false);  // the colour map's draw and the bases are opaque
  if (multitexture) ActiveTexture(GL_TEXTURE0);
  chunkDrawings_[static_cast<size_t>(chunk.index)]->texture.bind();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (multitexture) VarnGL_ClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  // The colour map alone: every triangle, or with detail the bases.
  if (!batches.triangles.empty()) {
    glVertexPointer(3, GL_FLOAT, sizeof(GridVertex), batches.grid[0].position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GridVertex), &batches.grid[0].u);
    const std::vector<uint16_t>* indices = &batches.triangles;
    if (!whole) {
      // visible_ is a member buffer reused across draws.
      batches.visibleIndices(chunk, -1, &visible_);
      indices = &visible_;
    }
    glColor4ub(255, 255, 255, 255);  // as the pass set it, whatever the layers' colour arrays left
    if (!indices->empty())
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices->size()), GL_UNSIGNED_SHORT, indices->data());
  }
  if (!detail) {
    glPopClientAttrib();
    blend(blending);
    return;
  }

  MeshSetUpDetailCombine();
  glEnableClientState(GL_COLOR_ARRAY);
  VarnGL_ClientActiveTexture(GL_TEXTURE1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  // Starts at 0 because MeshSetUpDetailCombine leaves unit 1 disabled.
  int bound = 0;  // slot whose texture unit 1 shows; 0 = none
  bool blended = false;  // blending is off since the bases
  for (size_t b = 0; b < batches.layers.size(); ++b) {
    const LayerBatch& batch = batches.layers[b];
    const GLsizei count = static_cast<GLsizei>(batch.vertices.size());
    if (!whole) {
      batches.visibleIndices(chunk, static_cast<int>(b), &visible_);
      if (visible_.empty()) continue;
    }
    DetailSlot& slot = slots[batch.slot];
    // Slot 0, or a slot whose texture is not loaded, draws with unit 1 off: the colour map with
    // the layer's alpha.
    GLTexture* texture = batch.slot != 0 && slot.texture ? slot.texture->texture() : nullptr;
    const int slotIndex = texture ? batch.slot : 0;
    // Batches are sorted by layer and slot, so equal slots are neighbours and rebinds are few.
    if (slotIndex != bound) {
      if (texture) {
        glEnable(GL_TEXTURE_2D);
        texture->bind();
      } else {
        glDisable(GL_TEXTURE_2D);
      }
      bound = slotIndex;
    }
    // Toggled only when opacity changes; if the pass had blending off, it stays off.
    if (blended != !batch.opaque) {
      blended = !batch.opaque;
      blend(blended && blending);
    }
    const LayerVertex* v = batch.vertices.data();
    // Each batch owns its vertices, so every pointer is set again for it.
    glVertexPointer(3, GL_FLOAT, sizeof(LayerVertex), v->position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(LayerVertex), v->rgba);
    VarnGL_ClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, sizeof(LayerVertex), &v->u0);
    VarnGL_ClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, sizeof(LayerVertex), &v->u1);
    if (whole)
      glDrawArrays(GL_TRIANGLES, 0, count);
    else
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(visible_.size()), GL_UNSIGNED_SHORT, visible_.data());
  }
  VarnGL_ClientActiveTexture(GL_TEXTURE0);
  glPopClientAttrib();
  blend(blending);
  glDisable(GL_TEXTURE_2D);
  // Returns unit 1 to plain modulation before unit 0 is made active again.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  ActiveTexture(GL_TEXTURE0);
}

void MeshEdit::drawHighlightCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  const TerrainMesh* mesh = model_.mesh();
  if (highlightMode == kHighlightTextureIndex) {
    // In texture-index mode the pass draws nothing unless some slot is highlighted.
    highlightColors = model_.highlightPalette();
    bool any = false;
    for (int k = 0; k < kMeshEditSlots; ++k) any = any || model_.slot(k).highlighted;
    if (!any) return;
  } else {
    highlightColors = highlightMode == kHighlightReflectivity ? model_.highlightPalette() : kTerrainTypeColors;
  }
  auto tint = [&](int c, int r, int t, const uint8_t* rgb, uint32_t mask) {
    const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
      const CornerVertex v = CornerOf(*this, chunk, c + k.dx[i], r + k.dy[i]);
      // Highlighted corners get alpha 127 and blend about half over the terrain; corners outside
      // the mask get 0.
      glColor4ub(rgb[0], rgb[1], rgb[2], (mask >> i) & 1 ? 127 : 0);
      glVertex3fv(v.position);
    }
    glEnd();
  };
  for (int r = y0; r < y1; ++r) {
    for (int c = x0; c < x1; ++c) {
      const uint16_t flags = mesh->vertex(c, r).flags;
      for (int t = 0; t < 2; ++t) {
        if (highlightMode == kHighlightTextureIndex) {
          const uint32_t code = static_cast<uint32_t>(chunk.cellCodes[r - chunk.row0][c - chunk.column0][t]);
          // A code of kBase alone has no layers: the triangle shows slot 0.
          if (code == CellCode::kBase) {
            if (model_.slot(0).highlighted) tint(c, r, t, highlightColors[0], 7);
            continue;
          }
          for (int layer = 0; layer < CellCode::kLayers; ++layer) {
            const uint32_t mask = CellCode::mask(code, layer);
            if (!mask) break;
            const uint32_t slot = CellCode::slot(code, layer);
            if (model_.slot(static_cast<int>(slot)).highlighted) tint(c, r, t, highlightColors[slot], mask);
          }
        } else if (highlightMode == kHighlightReflectivity) {
          // Reflectivity: each triangle of the cell has its own liquid flag.
          if (flags & (t == 0 ? TerrainFlags::kFirstLiquid : TerrainFlags::kSecondLiquid))
            tint(c, r, t, highlightColors[0], 7);
        } else {
          // Triangle 0 takes the high nibble and triangle 1 the low one: flags 0x3E give types 3
          // and 14.
          tint(c, r, t, highlightColors[t == 0 ? (flags >> 4) & 15 : flags & 15], 7);
        }
      }
    }
  }
}

void MeshEdit::drawWireframeCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  auto triangle = [&](int c, int r, int t) {
    const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
    for (int i = 0; i < 3; ++i) {
      const CornerVertex v = CornerOf(*this, chunk, c + k.dx[i], r + k.dy[i]);
      glVertex3fv(v.position);
    }
  };
  // Red outlines every triangle first; yellow then redraws triangles painted in triangle mode over
  // them.
  glColor4ub(255, 0, 0, 255);
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c) triangle(c, r, 0), triangle(c, r, 1);
  const DetailPatch* triangleLayer = model_.triangleLayer();
  if (!model_.hasDetailMap() || !triangleLayer) return;
  glColor4ub(255, 255, 0, 255);
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      for (int t = 0; t < 2; ++t)
        if (triangleLayer->at(c, r, t) != 0) triangle(c, r, t);
}

void MeshEdit::drawTriangleCentres(const MeshChunk&, int x0, int y0, int x1, int y1) {
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      for (int t = 0; t < 2; ++t) {
        float x, z;
        TriangleCentre(c, r, t, &x, &z);
        // Centres are lifted onto the surface by heightAt, so the points rest on the terrain.
        glVertex3f(x, model_.mesh()->heightAt(x, z), z);
      }
}

// ---- the frame ----------------------------------------------------------------------------------

void MeshEdit::draw() {
  const TerrainMesh* mesh = model_.mesh();
  if (!mesh) return;
  const bool gl = !IsHeadlessRendering();
  const int cw = clientWidth(), ch = clientHeight();
  if (gl) glPushAttrib(GL_ALL_ATTRIB_BITS);
  beginDraw(1, true);
  // Near plane 1, far plane 10000.
  frustum.set(cw, ch, MeshFieldOfView(cw, ch), 1, 10000);
  float rot[16];
  camera.rotation(rot);
  if (gl) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(frustum.left, frustum.right, frustum.bottom, frustum.top, frustum.nearPlane, frustum.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(rot);
  }
  // Culling uses the rotation alone, before the camera translation is applied.
  cullChunks(rot);
  cellsRendered = 0;
  // Last vertex index; cells stop one before it.
  const int lastColumn = mesh->vertexColumns - 1, lastRow = mesh->vertexRows - 1;
  if (gl) {
    glTranslatef(-camera.x, -camera.y, -camera.z);
    // Mirrors x and scales raw heights by 1/512 into world units.
    glScalef(-1, 1.0f / 512, 1);
    glEnable(GL_CULL_FACE);
  }
  for (auto& owned : model_.chunks()) {
    const MeshChunk& chunk = *owned;
    if (chunk.visibility == 0) continue;
    // Example: 100 vertex columns give lastColumn 99, so the chunk at column 96 draws cells 96 to
    // 98.
    const int x1 = std::min(chunk.column0 + kChunkCells, lastColumn);
    const int y1 = std::min(chunk.row0 + kChunkCells, lastRow);
    if (!gl) {
      // Without GL the terrain pass still counts the cells it would draw.
      for (int r = chunk.row0; r < y1; ++r)
        for (int c = chunk.column0; c < x1; ++c)
          if (IsCellVisible(chunk, c, r)) ++cellsRendered;
      continue;
    }
    // All enabled passes run over one chunk before the next chunk.
    for (RenderPass& pass : renderPasses) {
      if (!pass.enabled) continue;
      pass.setup(1);
      (this->*pass.drawCells)(chunk, chunk.column0, chunk.row0, x1, y1);
      pass.setup(0);
    }
  }
  if (gl) {
    glDisable(GL_CULL_FACE);
    // Picked after every pass, so the depth buffer holds the drawn terrain.
    if (mouseInside) {
      float model[16], projection[16];
      glGetFloatv(GL_MODELVIEW_MATRIX, model);
      glGetFloatv(GL_PROJECTION_MATRIX, projection);
      pickBrush(model, projection);
      drawBrushOutline();
    }
  }
  EndDraw();
  if (showInfo) drawInfo();
  if (gl) glPopAttrib();
}

void MeshEdit::pickBrush(const float model[16], const float projection[16]) {
  const int cw = clientWidth(), ch = clientHeight();
  const Point screen = GetScreenSize();
  float depth = 1;
  // Window rows count from the bottom, so the mouse row is flipped against the screen height.
  glReadPixels(clientRect().left + mouseX, screen.y - 1 - (clientRect().top + mouseY), 1, 1, GL_DEPTH_COMPONENT,
               GL_FLOAT, &depth);
  double m[16], p[16];
  for (int i = 0; i < 16; ++i) m[i] = model[i], p[i] = projection[i];
  const GLint viewport[4] = {0, 0, cw, ch};
  double x = -1, y = 0, z = -1;
  // A failed unprojection gives -1, which the checks below turn into no brush.
  if (gluUnProject(mouseX, ch - mouseY, depth, m, p, viewport, &x, &y, &z) != GL_TRUE) x = z = -1;
  const TerrainMesh* mesh = model_.mesh();
  TerrainBrush& brush = model_.brush();
  // Positions outside the mesh become -1, which drawBrushOutline skips.
  brush.x = x > 0 && x <= mesh->vertexColumns ? static_cast<float>(x) : -1.0f;
  brush.z = z > 0 && z <= mesh->vertexRows ? static_cast<float>(z) : -1.0f;
  // Set on any change, including to or from -1, and the last position is remembered.
  brushMoved = brush.x != lastBrushX || brush.z != lastBrushZ ? 1 : 0;
  if (brushMoved) {
    lastBrushX = brush.x;
    lastBrushZ = brush.z;
  }
}

void MeshEdit::drawBrushOutline() {
  const TerrainMesh* mesh = model_.mesh();
  const TerrainBrush& brush = model_.brush();
  const float brushX = brush.x, brushZ = brush.z;
  if (tool != 1 || !hasFocus() || brushX < 0 || brushZ < 0 || brushX >= mesh->vertexColumns ||
      brushZ >= mesh->vertexRows)
    return;
  // Drawn without depth test, so hills in front do not hide the outline.
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_LINE_LOOP);
  auto point = [&](float x, float z) { glVertex3f(x, mesh->heightAt(x, z), z); };
  const float r = brush.radius;
  if (brush.shape == 0) {
    for (int n = 256; n >= 0; --n) {
      // 257 points 2 pi / 256 apart, starting at -pi / 2: the first and last coincide and close
      // the ring.
      const float angle = (static_cast<float>(n) + 0.5f) * 0.024543693f - 1.5707964f;
      point(brushX + std::cos(angle) * r, brushZ + std::sin(angle) * r);
    }
  } else {
    // 64 points a side; example: radius 4 gives a step of 0.125.
    const float step = 2 * r / 64;
    for (int i = 0; i < 64; ++i) point(brushX - r + i * step, brushZ - r);
    for (int i = 0; i < 64; ++i) point(brushX + r, brushZ - r + i * step);
    for (int i = 0; i < 64; ++i) point(brushX + r - i * step, brushZ + r);
    for (int i = 0; i < 64; ++i) point(brushX - r, brushZ + r - i * step);
  }
  glEnd();
  glEnable(GL_DEPTH_TEST);
}

std::string MeshEdit::infoText() const {
  int counts[3] = {0, 0, 0};
  // Visibility values outside 0 to 2 are counted as invisible.
  for (const auto& chunk : model_.chunks()) counts[chunk->visibility >= 0 && chunk->visibility <= 2 ? chunk->visibility : 0]++;
  const int cc = chunkColumns(), cr = chunkRows();
  // Example: 2 x 2 chunks give 63 x 63 = 3969 cells.
  const double cells = (32.0 * cc - 1) * (32.0 * cr - 1);
  const double percent = cells > 0 ? cellsRendered * 100.0 / cells : 0.0;
  char text[2048];
  int n = std::snprintf(text, sizeof text,
                        "Mesh Dimensions: %d x %d\nMesh Chunks: %d invisible, %d partial, %d full\nMesh Cells: %d "
                        "rendered (%.1f%%)\nWireframe: %s\nMedia Animation: %s\n",
                        cc, cr, counts[0], counts[1], counts[2], cellsRendered, percent, OnOff(showWireframe),
                        OnOff(animateMedia));
  // The brush lines are added only for tool 1 and only when the first part fitted the buffer.
  if (tool == 1 && n > 0 && n < static_cast<int>(sizeof text)) {
    const TerrainBrush& brush = model_.brush();
    // A brush slot outside the slots falls back to slot 0.
    const int scale = model_.slot(brush.slot >= 0 && brush.slot < kMeshEditSlots ? brush.slot : 0).brushScale;
    std::snprintf(text + n, sizeof text - n,
                  "Detail Textures: %s\nHighlighting: %s\nHighlight Mode: %s\nBrush Shape: %s\nBrush Mode: "
                  "%s\nBrush Radius: %.1f\nBrush Material: %s\nBrush Scale: %d px/cell (%.1f:1)\nBrush Position: "
                  "{%.2f, %.2f}\n",
                  OnOff(showDetailTextures && model_.hasDetailMap()), OnOff(showHighlights),
                  kHighlightModeNames[highlightMode >= 0 && highlightMode < 3 ? highlightMode : 0],
                  brush.shape ? "Square" : "Round", brush.mode ? "Triangle" : "Vertex", brush.radius,
                  materialName ? materialName : "<none>", scale, scale * 0.125, brush.x, brush.z);
  }
  return text;
}

void MeshEdit::drawInfo() {
  beginDraw(1, false);
  if (!IsHeadlessRendering()) glColor4ub(255, 224, 0, 255);
  const Rect r = localClientRect();
  drawText(&r, 0, infoText().c_str(), 0x106);
  EndDraw();
}
